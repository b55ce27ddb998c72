// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ScreenshotPicker, clipboardImages } from './screenshots';

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

/** A clipboard item as the asynchronous clipboard API gives it. */
const item = (entries: Record<string, string>) =>
  ({
    types: Object.keys(entries),
    getType: async (type: string) => new Blob([entries[type]], { type }),
  }) as unknown as ClipboardItem;

describe('clipboardImages', () => {
  it('takes the first image type of each item, whole, and skips items without one', async () => {
    const files = await clipboardImages({
      read: async () => [
        item({ 'text/plain': 'caption' }),
        item({ 'text/html': '<img>', 'image/png': 'PNGBYTES' }),
        item({ 'image/jpeg': 'JPG', 'image/png': 'PNG' }),
      ],
    });
    expect(files.map((f) => [f.name, f.type, f.size])).toEqual([
      ['image.png', 'image/png', 8],
      ['image.jpeg', 'image/jpeg', 3],
    ]);
  });

  it('gives none when there is no clipboard API or it refuses', async () => {
    expect(await clipboardImages(undefined)).toEqual([]);
    expect(await clipboardImages({ read: () => Promise.reject(new DOMException('no', 'NotAllowedError')) })).toEqual(
      [],
    );
  });
});

describe('ScreenshotPicker paste', () => {
  /** Dispatches a paste whose clipboard data holds these types and files. */
  function paste(types: string[], files: File[] = []) {
    const event = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', { value: { types, files } });
    act(() => {
      window.dispatchEvent(event);
    });
    return event;
  }

  it('reads the clipboard only for a paste that carries nothing, and adds its images', async () => {
    const read = vi.fn(async () => [item({ 'image/png': 'PNG' })]);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { read } });
    const onChange = vi.fn();
    render(<ScreenshotPicker files={[]} onChange={onChange} />);

    // A text paste (a browser's) passes through and never asks for the clipboard.
    expect(paste(['text/plain']).defaultPrevented).toBe(false);
    expect(read).not.toHaveBeenCalled();

    // The desktop web view's empty paste: the image comes from the clipboard API.
    paste([]);
    expect(read).toHaveBeenCalledTimes(1);
    await vi.waitFor(() => expect(onChange).toHaveBeenCalledTimes(1));
    expect(onChange.mock.calls[0][0].map((f: File) => f.type)).toEqual(['image/png']);
  });

  it('takes pasted image files at once and keeps them from the text field', () => {
    const read = vi.fn();
    vi.stubGlobal('navigator', { ...navigator, clipboard: { read } });
    const onChange = vi.fn();
    render(<ScreenshotPicker files={[]} onChange={onChange} />);
    const png = new File(['x'], 'chart.png', { type: 'image/png' });
    expect(paste(['Files'], [png]).defaultPrevented).toBe(true);
    expect(onChange).toHaveBeenCalledWith([png]);
    expect(read).not.toHaveBeenCalled();
  });
});
