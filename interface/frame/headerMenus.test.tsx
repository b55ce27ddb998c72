// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { JournalBackend } from '../storage/backend';
import { DataProvider, EMPTY_DATA } from '../storage/DataProvider';
import { testAccount } from '../storage/testing/journalFixture';

vi.mock('next/navigation', () => ({ useRouter: () => ({ replace: vi.fn(), push: vi.fn() }), usePathname: () => '/' }));
vi.mock('next/link', () => ({
  default: ({ href, children, ...rest }: { href: string; children: ReactNode }) => (
    <a href={href} {...rest}>
      {children}
    </a>
  ),
}));

import { AccountSwitcher, UserMenu } from './AppHeader';
import { Modal } from '../kit/Modal';

vi.setConfig({ testTimeout: 20_000 });

const backend = {
  kind: 'local',
  ensureSeed: async () => {},
  userEmail: async () => 'This computer',
  loadAll: async () => ({ ...EMPTY_DATA, accounts: [testAccount('acc-1', { name: 'Alpha 50k' })] }),
  signOut: async () => {},
} as unknown as JournalBackend;

/** The header's two menus over an open dialog, as when a menu is opened while a form is up. */
async function mount() {
  const dialogClosed = vi.fn();
  render(
    <DataProvider choose={() => ({ backend })}>
      <AccountSwitcher />
      <UserMenu />
      <Modal onClose={dialogClosed}>
        <button type="button">In the dialog</button>
      </Modal>
    </DataProvider>,
  );
  await screen.findByRole('button', { name: /Switch account/ });
  return dialogClosed;
}

const escape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });

afterEach(cleanup);

describe('the header menus and Escape', () => {
  const menus = [
    { menu: 'account switcher', opener: /Switch account/, list: () => screen.queryByTestId('account-list') },
    { menu: 'user menu', opener: /User menu/, list: () => screen.queryByRole('menu') },
  ];

  it.each(menus)('Escape closes the $menu alone and gives focus back to its button', async ({ opener, list }) => {
    const dialogClosed = await mount();
    const button = screen.getByRole('button', { name: opener });
    fireEvent.click(button);
    expect(list()).not.toBeNull();
    (list()!.querySelector('a, button') as HTMLElement).focus();
    escape();
    expect(list()).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(dialogClosed).not.toHaveBeenCalled();
    // With the menu closed, the next Escape is the dialog's again.
    escape();
    expect(dialogClosed).toHaveBeenCalledTimes(1);
  });

  it('an Escape already taken by a layer in front (a running tour) leaves the menu open', async () => {
    await mount();
    const tour = (event: KeyboardEvent) => event.preventDefault();
    window.addEventListener('keydown', tour, true);
    try {
      fireEvent.click(screen.getByRole('button', { name: /User menu/ }));
      act(() => {
        escape();
      });
      expect(screen.queryByRole('menu')).not.toBeNull();
    } finally {
      window.removeEventListener('keydown', tour, true);
    }
  });
});
