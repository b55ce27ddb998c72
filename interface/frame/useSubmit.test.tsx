// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { ToastProvider, useToastList } from './toast';
import { useSubmit, type SubmitOptions } from './useSubmit';

function renderSubmit(options?: SubmitOptions) {
  const wrapper = ({ children }: { children?: ReactNode }) => <ToastProvider>{children}</ToastProvider>;
  return renderHook(() => ({ submit: useSubmit(options), toasts: useToastList() }), { wrapper });
}

const toastsOf = (result: { current: ReturnType<typeof renderSubmit>['result']['current'] }) =>
  result.current.toasts.map((t) => [t.text, t.kind]);

describe('useSubmit', () => {
  it('toasts the done text on success and is free again', async () => {
    const { result } = renderSubmit();
    let saved: boolean | undefined;
    await act(async () => {
      saved = await result.current.submit.run(async () => {}, 'Session windows saved');
    });
    expect(saved).toBe(true);
    expect(result.current.submit.saving).toBe(false);
    expect(toastsOf(result)).toEqual([['Session windows saved', 'ok']]);
  });

  it.each([
    ["keeps the failure for the form's own line", {}, 'Disk full', []],
    ['raises the failure as an error toast', { toastFailure: true }, null, [['Disk full', 'err']]],
  ])('%s', async (_name, options, error, toasts) => {
    const { result } = renderSubmit(options);
    let saved: boolean | undefined;
    await act(async () => {
      saved = await result.current.submit.run(() => Promise.reject(new Error('Disk full')), 'Saved');
    });
    expect(saved).toBe(false);
    expect(result.current.submit.saving).toBe(false);
    expect(result.current.submit.error).toBe(error);
    expect(toastsOf(result)).toEqual(toasts);
  });

  it('runs one save at a time, and with keepSaving stays busy after success', async () => {
    const { result } = renderSubmit({ keepSaving: true });
    let finish: () => void = () => {};
    let first: Promise<boolean> | undefined;
    let second: boolean | undefined;
    await act(async () => {
      first = result.current.submit.run(() => new Promise<void>((resolve) => (finish = resolve)));
      second = await result.current.submit.run(async () => {});
    });
    expect(second).toBe(false);
    expect(result.current.submit.saving).toBe(true);
    await act(async () => {
      finish();
      await first;
    });
    expect(result.current.submit.saving).toBe(true);
  });
});
