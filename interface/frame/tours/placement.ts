// Where a tour step's spotlight and card go; plain geometry in window pixels.

export interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

/** Edge kept free above and below when clipping a spotlight to the window. */
const CLIP_EDGE = 6;
/** A spotlight thinner than this (after clipping) is no spotlight. */
const MIN_VISIBLE = 8;
/** The spotlight's ring (6) plus the card's own gap (12). */
const CARD_GAP = 18;
const MARGIN = 12;

/** The element's box clipped to the window's height less 6 px at either end; null when under 8 px remain. */
export function clipSpotlight(rect: Box, windowHeight: number): Box | null {
  const top = Math.max(rect.top, CLIP_EDGE);
  const bottom = Math.min(rect.top + rect.height, windowHeight - CLIP_EDGE);
  if (bottom - top < MIN_VISIBLE) return null;
  return { top, left: rect.left, width: rect.width, height: bottom - top };
}

/** The card's top-left corner: below the spotlight, else above it, else low in the window; centred without one. */
export function placeCard(spot: Box | null, card: Size, windowSize: Size): { top: number; left: number } {
  if (!spot) {
    return {
      top: Math.max(MARGIN, (windowSize.height - card.height) / 2),
      left: Math.max(MARGIN, (windowSize.width - card.width) / 2),
    };
  }
  const bottom = spot.top + spot.height;
  let top: number;
  if (bottom + CARD_GAP + card.height <= windowSize.height) top = bottom + CARD_GAP;
  else if (spot.top - CARD_GAP - card.height >= 0) top = spot.top - CARD_GAP - card.height;
  else top = Math.max(MARGIN, windowSize.height - card.height - MARGIN);
  const centred = spot.left + spot.width / 2 - card.width / 2;
  const left = Math.max(MARGIN, Math.min(centred, windowSize.width - card.width - MARGIN));
  return { top, left };
}
