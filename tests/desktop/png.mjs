// Reads the driver's screenshots: 8-bit RGB or RGBA PNGs, not interlaced, as the web view
// writes them. Enough to compare the pixels of one part of the window between two screenshots.
import { inflateSync } from 'node:zlib';

/** { width, height, channels, pixels } of a PNG; `pixels` holds the rows one after another. */
export function decodePng(png) {
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) throw new Error(`PNG of depth ${depth}, colour type ${colour}`);
    } else if (type === 'IDAT') data.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? out[i - channels] : 0;
      const upLeft = i >= channels ? up[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up[i];
      else if (filter === 3) predicted = (left + up[i]) >> 1;
      else if (filter === 4) {
        const p = left + up[i] - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up[i]), Math.abs(p - upLeft)];
        predicted = a <= b && a <= c ? left : b <= c ? up[i] : upLeft;
      }
      out[i] = (row[i] + predicted) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

/**
 * How many pixels of the rectangle differ between two decoded screenshots, leaving out the
 * pixels inside any of the `skip` rectangles ({ left, top, right, bottom } in pixels).
 */
export function differingPixels(a, b, rect, skip = []) {
  let count = 0;
  const inside = (x, y) => skip.some((s) => x >= s.left && x < s.right && y >= s.top && y < s.bottom);
  for (let y = Math.max(0, Math.floor(rect.top)); y < Math.min(a.height, Math.ceil(rect.bottom)); y++) {
    for (let x = Math.max(0, Math.floor(rect.left)); x < Math.min(a.width, Math.ceil(rect.right)); x++) {
      if (inside(x, y)) continue;
      const i = (y * a.width + x) * a.channels;
      for (let c = 0; c < 3; c++)
        if (a.pixels[i + c] !== b.pixels[i + c]) {
          count++;
          break;
        }
    }
  }
  return count;
}
