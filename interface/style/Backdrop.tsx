'use client';
import { useEffect, useRef, useState } from 'react';
import { backdropCss, paintBackdrop } from './backdrop';

const FALLBACK = { background: backdropCss() };

/**
 * The page's backdrop layer: CSS gradients in the page's first paint, then one bitmap of the
 * same picture, redrawn when the window changes size.
 */
export function Backdrop() {
  const layer = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const [painted, setPainted] = useState(false);

  useEffect(() => {
    const box = layer.current;
    const bitmap = canvas.current;
    const ctx = bitmap?.getContext('2d');
    if (!box || !bitmap || !ctx) return;
    let frame = 0;
    let drawn = '';
    const draw = () => {
      frame = 0;
      const width = box.clientWidth;
      const height = box.clientHeight;
      const scale = window.devicePixelRatio || 1;
      // The observer's first report repeats the size just drawn at mount.
      const size = `${width}x${height}@${scale}`;
      if (!width || !height || size === drawn) return;
      drawn = size;
      bitmap.width = Math.round(width * scale);
      bitmap.height = Math.round(height * scale);
      paintBackdrop(ctx, width, height, scale);
      setPainted(true);
    };
    draw();
    const resized = new ResizeObserver(() => {
      if (!frame) frame = requestAnimationFrame(draw);
    });
    resized.observe(box);
    return () => {
      resized.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, []);

  return (
    <div ref={layer} className="cp-backdrop" aria-hidden="true" style={painted ? undefined : FALLBACK}>
      <canvas ref={canvas} className="absolute inset-0 w-full h-full" />
    </div>
  );
}
