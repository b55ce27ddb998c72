// The page's backdrop: three soft glows over a faint 44 px grid on the page colour.
//
// Drawn once into a bitmap (a canvas the size of the window) instead of as CSS gradients:
// WebKit's software painter recomputes every gradient pixel of a region each time something
// above it changes, which made a redrawn trade list cost tens of milliseconds more per frame.
// The same layers also give the CSS fallback the page shows before its scripts run.

export interface Glow {
  /** The ellipse's radii in CSS pixels. */
  rx: number;
  ry: number;
  /** Its centre as a share of the window's width and height. */
  x: number;
  y: number;
  rgb: readonly [number, number, number];
  alpha: number;
  /** Where the glow has faded out, as a share of the ellipse's radius. */
  fade: number;
}

export const PAGE_COLOUR = '#060608';
export const GRID_STEP = 44;
const GRID_RGB = '252, 238, 10';
const GRID_ALPHA = 0.028;

/** Top layer first, as CSS lists backgrounds. */
export const GLOWS: readonly Glow[] = [
  { rx: 1100, ry: 600, x: 0.12, y: -0.1, rgb: [252, 238, 10], alpha: 0.07, fade: 0.6 },
  { rx: 900, ry: 700, x: 1.05, y: 1.1, rgb: [255, 0, 60], alpha: 0.08, fade: 0.6 },
  { rx: 700, ry: 500, x: 0.7, y: 0.3, rgb: [0, 240, 255], alpha: 0.025, fade: 0.7 },
];

const rgba = ([r, g, b]: readonly [number, number, number], a: number) => `rgba(${r}, ${g}, ${b}, ${a})`;
const pct = (share: number) => `${+(share * 100).toFixed(4)}%`;

/** The backdrop as a CSS background: what shows until the bitmap is drawn (or without scripts). */
export function backdropCss(): string {
  const glows = GLOWS.map(
    (g) =>
      `radial-gradient(${g.rx}px ${g.ry}px at ${pct(g.x)} ${pct(g.y)}, ${rgba(g.rgb, g.alpha)}, transparent ${pct(g.fade)})`,
  );
  const line = `rgba(${GRID_RGB}, ${GRID_ALPHA})`;
  return [
    ...glows,
    `linear-gradient(${line} 1px, transparent 1px) 0 0 / ${GRID_STEP}px ${GRID_STEP}px`,
    `linear-gradient(90deg, ${line} 1px, transparent 1px) 0 0 / ${GRID_STEP}px ${GRID_STEP}px`,
    PAGE_COLOUR,
  ].join(', ');
}

/** The part of a 2D context the backdrop uses. */
export type BackdropContext = Pick<
  CanvasRenderingContext2D,
  'setTransform' | 'save' | 'restore' | 'translate' | 'scale' | 'fillRect' | 'createRadialGradient'
> & { fillStyle: string | CanvasGradient | CanvasPattern };

/** Paints the backdrop into a context whose bitmap is `width` × `height` CSS pixels at `scale` device pixels each. */
export function paintBackdrop(ctx: BackdropContext, width: number, height: number, scale: number): void {
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  ctx.fillStyle = PAGE_COLOUR;
  ctx.fillRect(0, 0, width, height);
  // Bottom layer up: vertical grid lines, horizontal ones, then the glows.
  ctx.fillStyle = `rgba(${GRID_RGB}, ${GRID_ALPHA})`;
  for (let x = 0; x < width; x += GRID_STEP) ctx.fillRect(x, 0, 1, height);
  for (let y = 0; y < height; y += GRID_STEP) ctx.fillRect(0, y, width, 1);
  for (const g of [...GLOWS].reverse()) {
    const cx = g.x * width;
    const cy = g.y * height;
    const squash = g.ry / g.rx;
    ctx.save();
    ctx.translate(cx, cy);
    ctx.scale(1, squash);
    const gradient = ctx.createRadialGradient(0, 0, 0, 0, 0, g.rx);
    // The same colour at no opacity: fading to transparent black would darken the edge.
    gradient.addColorStop(0, rgba(g.rgb, g.alpha));
    gradient.addColorStop(g.fade, rgba(g.rgb, 0));
    ctx.fillStyle = gradient;
    ctx.fillRect(-cx, -cy / squash, width, height / squash);
    ctx.restore();
  }
}
