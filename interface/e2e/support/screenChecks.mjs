// Checks that a screen reads right as drawn: no visible text cut by a box that hides its
// overflow, no number broken over two lines in a table cell, dialogs and the header's controls
// inside the window, and an accessibility run of axe-core (its serious and critical findings).
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const AXE_SOURCE = require.resolve('axe-core/axe.min.js');

/**
 * Texts cut by an ancestor that hides overflow: each as "<text>" in <tag.class>. Elements
 * matching `allowed` (a CSS selector) may truncate on purpose; screen-reader-only text is skipped.
 * `within` (a CSS selector) limits the check to one part of the page, such as a dialog.
 */
export async function cutTexts(page, allowed = '', within = null) {
  return page.evaluate(
    ([allowedSelector, root]) => {
      const found = [];
      const hides = (style) => ['hidden', 'clip'].includes(style.overflowX);
      const walker = document.createTreeWalker(
        root ? document.querySelector(root) : document.body,
        NodeFilter.SHOW_TEXT,
      );
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent.trim();
        if (!text) continue;
        const owner = node.parentElement;
        if (!owner || owner.closest('.sr-only, [aria-hidden="true"], script, style, option')) continue;
        if (allowedSelector && owner.closest(allowedSelector)) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const rect = range.getBoundingClientRect();
        if (rect.width === 0 || rect.height === 0) continue;
        for (let box = owner; box && box !== document.body; box = box.parentElement) {
          const style = getComputedStyle(box);
          if (style.display === 'none' || style.visibility === 'hidden') break;
          if (!hides(style) && style.textOverflow !== 'ellipsis') continue;
          const limit = box.getBoundingClientRect();
          // A box narrower than a few pixels is a visually hidden helper, not a text box.
          if (limit.width < 4) break;
          if (box.scrollWidth > box.clientWidth + 1 && (rect.right > limit.right + 1 || rect.left < limit.left - 1)) {
            found.push(
              `"${text.slice(0, 60)}" in <${box.tagName.toLowerCase()}.${[...box.classList].slice(0, 4).join('.')}>`,
            );
            break;
          }
        }
      }
      return [...new Set(found)];
    },
    [allowed, within],
  );
}

/**
 * Page function: the money figures ("$1,234.50", "-€5.50", "+$14.50") inside `root` (a CSS
 * selector) that are not shown whole on one line, each as "<figure>: <why>". A figure is taken
 * as a text range, so one split over two lines or pushed past the edge of a box that clips it
 * (overflow, or a clip-path such as a chip's cut corner) is found even when its own element is
 * wider. Figures scrolled out of view are skipped. Self-contained, for page.evaluate and for the
 * desktop driver alike.
 */
export function moneyFigureFaults(root) {
  const MONEY = /[+\-\u2212]?[$€£¢]\d[\d,]*(?:\.\d+)?/g;
  const faults = [];
  const scrolls = (style) =>
    ['auto', 'scroll'].includes(style.overflowX) || ['auto', 'scroll'].includes(style.overflowY);
  const hides = (style) =>
    ['hidden', 'clip'].includes(style.overflowX) ||
    ['hidden', 'clip'].includes(style.overflowY) ||
    style.clipPath !== 'none';
  // The part of a box its content shows in (inside its borders).
  const inner = (box) => {
    const r = box.getBoundingClientRect();
    const left = r.left + box.clientLeft;
    const top = r.top + box.clientTop;
    return { left, top, right: left + box.clientWidth, bottom: top + box.clientHeight };
  };
  for (const scope of document.querySelectorAll(root)) {
    const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
    const runs = [];
    let run = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      // Text nodes side by side (React writes "-" and "$5.50" as two) read as one text.
      if (run && run.nodes[run.nodes.length - 1].nextSibling === node) run.nodes.push(node);
      else runs.push((run = { nodes: [node] }));
    }
    for (const { nodes } of runs) {
      const owner = nodes[0].parentElement;
      if (!owner || owner.closest('.sr-only, [aria-hidden="true"], script, style, option, select')) continue;
      const text = nodes.map((n) => n.data).join('');
      for (const match of text.matchAll(MONEY)) {
        const at = (offset) => {
          for (const node of nodes) {
            if (offset <= node.data.length) return [node, offset];
            offset -= node.data.length;
          }
          return [nodes[nodes.length - 1], nodes[nodes.length - 1].data.length];
        };
        const range = document.createRange();
        range.setStart(...at(match.index));
        range.setEnd(...at(match.index + match[0].length));
        const rects = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
        if (rects.length === 0) continue;
        const figure = match[0];
        const tops = rects.map((r) => r.top).sort((a, b) => a - b);
        if (tops[tops.length - 1] - tops[0] > rects[0].height / 2) {
          faults.push(`${figure}: on two lines`);
          continue;
        }
        const shown = range.getBoundingClientRect();
        let verticalToo = true;
        for (let box = owner; box && box !== document.documentElement; box = box.parentElement) {
          const style = getComputedStyle(box);
          const scroller = scrolls(style);
          if (!scroller && !hides(style)) continue;
          const limit = inner(box);
          // Scrolled out of view: not shown, so not judged.
          if (scroller && (shown.bottom <= limit.top || shown.top >= limit.bottom)) break;
          // Only where the box's content runs over: a line's text box is taller than the glyphs
          // drawn in it, and a figure that only touches an edge loses nothing.
          const across =
            box.scrollWidth > box.clientWidth + 1 && (shown.left < limit.left - 0.5 || shown.right > limit.right + 0.5);
          const down =
            verticalToo &&
            !scroller &&
            box.scrollHeight > box.clientHeight + 1 &&
            (shown.top < limit.top - 0.5 || shown.bottom > limit.bottom + 0.5);
          if (across || down) {
            const name = `${box.tagName.toLowerCase()}.${[...box.classList].slice(0, 4).join('.')}`;
            faults.push(`${figure}: cut ${across ? 'at the side' : 'at the top or bottom'} by <${name}>`);
            break;
          }
          // Beyond a scrolling box the figure may lie below an edge it is scrolled past.
          if (scroller) verticalToo = false;
        }
      }
    }
  }
  return faults;
}

/**
 * Page function: the dialogs whose close control ("Close (Esc)") is not on their title's row,
 * each as "<title>: <why>".
 */
export function closeControlsOffTitleRow() {
  return [...document.querySelectorAll('[role="dialog"]')]
    .map((dialog) => {
      const title = dialog.querySelector('h2');
      const close = dialog.querySelector('button[title="Close (Esc)"]');
      if (!title || !close) return null;
      const t = title.getBoundingClientRect();
      const c = close.getBoundingClientRect();
      const name = title.textContent.trim();
      if (c.bottom <= t.top || c.top >= t.bottom) return `${name}: the close control is not beside the title`;
      if (c.left < t.right) return `${name}: the close control is not right of the title`;
      return null;
    })
    .filter(Boolean);
}

/** Table cells whose figures break over more than one line. */
export async function wrappedNumbers(page) {
  return page.evaluate(() => {
    const found = [];
    for (const cell of document.querySelectorAll('td')) {
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (!/\d/.test(node.textContent)) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
        if (lines.size > 1) found.push(node.textContent.trim());
      }
    }
    return found;
  });
}

/** Where the open dialogs overrun the window (empty when each fits inside it). */
export async function dialogOverruns(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('[role="dialog"]')]
      .map((dialog) => {
        const box = dialog.getBoundingClientRect();
        const name = dialog.getAttribute('aria-label') ?? dialog.querySelector('h2')?.textContent ?? 'dialog';
        const over = [];
        if (box.top < 0) over.push(`top ${Math.round(box.top)}`);
        if (box.bottom > innerHeight + 0.5) over.push(`bottom ${Math.round(box.bottom)} > ${innerHeight}`);
        if (box.right > innerWidth + 0.5) over.push(`right ${Math.round(box.right)} > ${innerWidth}`);
        return over.length ? `${name}: ${over.join(', ')}` : null;
      })
      .filter(Boolean),
  );
}

/**
 * The header's controls that do not stand whole in the window: past its right edge, an icon
 * narrowed, or a label broken over two lines.
 */
export async function headerOverruns(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('header button, header a')]
      .filter((control) => control.getClientRects().length > 0)
      .map((control) => {
        const name = control.getAttribute('title') || control.textContent.trim().slice(0, 40);
        const box = control.getBoundingClientRect();
        if (box.right > document.documentElement.clientWidth + 0.5) return `${name}: right ${Math.round(box.right)}`;
        const squeezed = [...control.querySelectorAll('.msym')].some(
          (icon) => icon.getBoundingClientRect().width < parseFloat(getComputedStyle(icon).fontSize) - 0.5,
        );
        if (squeezed) return `${name}: icon narrowed`;
        // Each shown text on one line (a screen-reader-only label is laid out in a 1 px box).
        const walker = document.createTreeWalker(control, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (!node.textContent.trim() || node.parentElement.closest('.sr-only')) continue;
          const range = document.createRange();
          range.selectNodeContents(node);
          const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
          if (tops.size > 1) return `${name}: "${node.textContent.trim()}" on ${tops.size} lines`;
        }
        return null;
      })
      .filter(Boolean),
  );
}

/** The serious and critical findings of axe-core on the page, or inside `within` (a CSS selector). */
export async function accessibilityFindings(page, within = null) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE_SOURCE });
  const violations = await page.evaluate(async (selector) => {
    const result = await window.axe.run(selector ? document.querySelector(selector) : document, {
      resultTypes: ['violations'],
    });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes
        .slice(0, 5)
        .map((n) => `${n.target.join(' ')}: ${n.failureSummary?.split('\n').slice(1, 2).join('')}`),
    }));
  }, within);
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

/** A findings list as readable lines for an assertion message. */
export function describeFindings(findings) {
  return findings.map((f) => `${f.id} (${f.impact}): ${f.help}\n    ${f.nodes.join('\n    ')}`).join('\n');
}
