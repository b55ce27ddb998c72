// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MarkdownContent, markdownUrl } from './MarkdownContent';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const noImages = () => null;

function show(source: string, resolveImage: (ref: string) => Promise<string | null> | string | null = noImages) {
  return render(<MarkdownContent source={source} resolveImage={resolveImage} />).container;
}

describe('hostile input stays inert', () => {
  it('shows raw HTML as text and creates no element from it', () => {
    const view = show(
      'Hi <img src=x onerror="alert(1)"> and <script>alert(2)</script>\n\n<div onclick="x()">block</div>',
    );
    expect(view.querySelector('img, script, .min-w-0 div')).toBeNull();
    expect(view.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(view.textContent).toContain('<div onclick="x()">block</div>');
  });

  it.each([
    ['javascript:alert(1)', ''],
    ['JaVaScRiPt:alert(1)', ''],
    ['data:text/html,<b>x</b>', ''],
    ['vbscript:msgbox', ''],
    ['https://example.com/a?b=1', 'https://example.com/a?b=1'],
    ['sb://library/u/x.png', 'sb://library/u/x.png'],
    ['/library/?entry=1', '/library/?entry=1'],
  ])('address %s becomes %j', (url, expected) => {
    expect(markdownUrl(url)).toBe(expected);
  });

  it('drops an unsafe link target but keeps the text', () => {
    const view = show('[click me](javascript:alert(1))');
    const link = screen.getByText('click me').closest('a')!;
    expect(link.getAttribute('href')).toBeNull();
    expect(view.innerHTML).not.toContain('javascript:');
  });
});

describe('links', () => {
  it.each([
    ['https://example.com/', true],
    ['http://example.com/x', true],
    ['mailto:me@example.com', false],
    ['/trades/', false],
  ])('a click on %s opens it outside the program: %s', (href, opens) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    show(`[go](${href})`);
    const link = screen.getByText('go').closest('a')!;
    expect(link.getAttribute('target')).toBe('_blank');
    expect(link.getAttribute('rel')).toBe('noreferrer');
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    if (opens) expect(open).toHaveBeenCalledWith(href, '_blank', 'noopener,noreferrer');
    else expect(open).not.toHaveBeenCalled();
  });
});

describe('images', () => {
  it('loads a web image at once without asking the journal', () => {
    const resolve = vi.fn();
    const view = show('![chart](https://example.com/c.png)', resolve);
    expect(view.querySelector('img')?.getAttribute('src')).toBe('https://example.com/c.png');
    expect(view.querySelector('img')?.getAttribute('alt')).toBe('chart');
    expect(resolve).not.toHaveBeenCalled();
  });

  it('shows a stored image once resolved, and the placeholder until then', async () => {
    let finish: ((url: string) => void) | undefined;
    const resolve = vi.fn((ref: string) => new Promise<string>((done) => (finish = (url) => done(`${url}#${ref}`))));
    const view = show('![](sb://library/u/x.png)', resolve);
    await waitFor(() => expect(finish).toBeDefined());
    expect(view.querySelector('img')).toBeNull();
    expect(screen.getByText('image')).toBeTruthy();
    act(() => finish!('blob:resolved'));
    await waitFor(() => expect(view.querySelector('img')).not.toBeNull());
    expect(view.querySelector('img')!.getAttribute('src')).toBe('blob:resolved#sb://library/u/x.png');
    expect(view.querySelector('img')!.getAttribute('alt')).toBe('');
  });

  it.each([
    ['fails', () => Promise.reject(new Error('offline'))],
    ['gives nothing', () => Promise.resolve(null)],
    [
      'throws at once',
      () => {
        throw new Error('bad ref');
      },
    ],
  ])('keeps the placeholder when resolution %s', async (_, resolver) => {
    const resolve = vi.fn(resolver);
    const view = show('![x](sb://library/u/x.png)', resolve);
    await waitFor(() => expect(resolve).toHaveBeenCalled());
    await act(() => new Promise((done) => setTimeout(done, 10)));
    expect(view.querySelector('img')).toBeNull();
    expect(screen.getByText('image')).toBeTruthy();
  });
});

describe('GitHub-flavoured Markdown', () => {
  it('draws task lists as boxes that cannot be clicked', () => {
    const view = show('- [x] Plan written\n- [ ] Review done');
    const boxes = screen.getAllByRole('checkbox');
    expect(boxes.map((b) => b.getAttribute('aria-checked'))).toEqual(['true', 'false']);
    expect(view.querySelector('input')).toBeNull();
    fireEvent.click(boxes[1]);
    expect(boxes[1].getAttribute('aria-checked')).toBe('false');
  });

  it('renders tables, strikethrough, autolinks and fenced code with its language', () => {
    const view = show('| a | b |\n|---|---|\n| 1 | 2 |\n\n~~old~~ www.example.com\n\n```ts\nconst x = 1;\n```');
    expect(view.querySelectorAll('th')).toHaveLength(2);
    expect(view.querySelector('del')?.textContent).toBe('old');
    expect(view.querySelector('a')?.getAttribute('href')).toBe('http://www.example.com');
    expect(view.querySelector('pre code')?.className).toContain('language-ts');
  });
});
