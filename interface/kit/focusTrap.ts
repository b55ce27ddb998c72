'use client';
// Keyboard focus stays in the layer on top: a dialog, the tour's card or the quick-reference
// drawer. Layers stack in the order they took focus (the tour's card above all of them); Tab
// and Shift+Tab cycle through the controls of the top one, and a layer that goes gives focus
// back to the control that had it before, unless focus has already moved on somewhere else.
import { useEffect, useState, type RefObject } from 'react';

const TABBABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type=hidden])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The controls Tab reaches inside `root`, in document order. */
export function tabbables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(TABBABLE)).filter(
    (el) => !el.matches(':disabled') && !el.closest('[hidden],[inert]') && shown(el),
  );
}

function shown(el: HTMLElement): boolean {
  // Layout-free environments know no visibility; there every control counts.
  if (typeof el.checkVisibility === 'function') return el.checkVisibility();
  return getComputedStyle(el).display !== 'none';
}

interface Layer {
  root: RefObject<HTMLElement | null>;
  above: boolean;
}

const layers: Layer[] = [];

function topLayer(): HTMLElement | null {
  const above = layers.filter((layer) => layer.above);
  const top = (above.length > 0 ? above : layers).at(-1);
  return top?.root.current ?? null;
}

function onTab(event: KeyboardEvent): void {
  if (event.key !== 'Tab' || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
  const root = topLayer();
  if (!root) return;
  event.preventDefault();
  const items = tabbables(root);
  if (items.length === 0) return;
  const at = items.indexOf(document.activeElement as HTMLElement);
  const step = event.shiftKey ? -1 : 1;
  const next = at < 0 ? (event.shiftKey ? items.length - 1 : 0) : (at + step + items.length) % items.length;
  items[next].focus();
}

let listening = false;

function focusLost(root: HTMLElement | null): boolean {
  const now = document.activeElement;
  return now === null || now === document.body || !now.isConnected || (root !== null && root.contains(now));
}

export interface FocusTrapOptions {
  /** Whether the layer holds focus now (a drawer holds it only while open). */
  active?: boolean;
  /** Lies above every other layer, whenever it came (the tour's card). */
  above?: boolean;
}

/**
 * Makes `root` a focus layer while `active`: focus moves into it unless a control inside
 * already has it (a field focused on opening), Tab cycles inside it while it is the top
 * layer, and when it goes focus returns to where it was before.
 */
export function useFocusTrap(
  root: RefObject<HTMLElement | null>,
  { active = true, above = false }: FocusTrapOptions = {},
) {
  // Read while rendering, before a field of the layer takes focus on mount.
  const [atMount] = useState(() => (typeof document === 'undefined' ? null : document.activeElement));

  useEffect(() => {
    if (!active) return;
    if (!listening) {
      window.addEventListener('keydown', onTab);
      listening = true;
    }
    const element = root.current;
    const inside = element?.contains(document.activeElement) ?? false;
    const opener = (inside ? atMount : document.activeElement) as HTMLElement | null;
    if (element && !inside) {
      if (!element.hasAttribute('tabindex')) element.setAttribute('tabindex', '-1');
      element.focus({ preventScroll: true });
    }
    const layer: Layer = { root, above };
    layers.push(layer);
    return () => {
      const at = layers.indexOf(layer);
      if (at >= 0) layers.splice(at, 1);
      // Only when focus went down with this layer: a layer opened in its place keeps its own.
      if (opener && opener !== document.body && opener.isConnected && focusLost(element))
        opener.focus({ preventScroll: true });
    };
  }, [active, above, root, atMount]);
}
