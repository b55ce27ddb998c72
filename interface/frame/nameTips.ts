// Which controls need a name tip: buttons and links that show only an icon (or a key cap) have a
// name for screen readers but none on screen, so hovering or focusing one shows that name.

const CONTROL = 'button, a[href], [role="button"], [role="tab"]';

/** True when the element shows no text of its own: icons and visually hidden text do not count. */
function showsNoText(node: Node): boolean {
  if (node.nodeType === Node.TEXT_NODE) return !node.textContent?.trim();
  if (!(node instanceof HTMLElement)) return true;
  if (node.getAttribute('aria-hidden') === 'true' || node.classList.contains('sr-only')) return true;
  if (node.classList.contains('kbd')) return true;
  return [...node.childNodes].every(showsNoText);
}

/** The name an icon-only control goes by, or null when the control shows a text of its own. */
export function tipNameOf(control: Element): string | null {
  if (!(control instanceof HTMLElement) || control.dataset.nameTip === 'off') return null;
  const name = (control.getAttribute('aria-label') ?? control.title ?? '').trim();
  if (!name) return null;
  // A visually hidden label that comes back on wider windows counts only while it is hidden.
  const hiddenLabels = [...control.querySelectorAll<HTMLElement>('.sr-only')];
  const labelShown = hiddenLabels.some((el) => getComputedStyle(el).position !== 'absolute');
  if (labelShown) return null;
  return showsNoText(control) ? name : null;
}

/** The control under an event target that carries a name tip, if any. */
export function tipTargetOf(target: EventTarget | null): HTMLElement | null {
  if (!(target instanceof Element)) return null;
  const control = target.closest<HTMLElement>(CONTROL);
  return control && tipNameOf(control) !== null ? control : null;
}

export interface TipPlace {
  left: number;
  top: number;
  /** Whether the tip sits above the control (no room below it). */
  above: boolean;
}

/** Centres the tip under the control, kept inside the window, or above it near the window's foot. */
export function placeTip(
  control: { left: number; right: number; top: number; bottom: number },
  tip: { width: number; height: number },
  view: { width: number; height: number },
  gap = 6,
): TipPlace {
  const centre = (control.left + control.right) / 2;
  const left = Math.min(Math.max(4, centre - tip.width / 2), Math.max(4, view.width - tip.width - 4));
  const below = control.bottom + gap;
  if (below + tip.height <= view.height - 4) return { left, top: below, above: false };
  return { left, top: Math.max(4, control.top - gap - tip.height), above: true };
}
