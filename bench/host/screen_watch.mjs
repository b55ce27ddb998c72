// When a part of the display actually changes. Xvfb started with a framebuffer folder keeps
// its screen in an XWD file there; a worker thread reads one rectangle of it about every
// quarter millisecond and reports the first moment enough of its pixels differ from how
// they were when the watch began. That moment is when the frame is on the screen: after
// the web process painted it and the program's window drew it, whatever the page's main
// thread does next.
//
//   const screen = openScreen(dir);              // dir given to startDesktop({ framebufferDir })
//   screen.find(0xff00ff);                       // where a colour first shows: to place a page on the screen
//   const watch = screen.watch(rect);            // rect in screen pixels
//   await watch.ready;                           // the pixels to compare with are read
//   ... the input ...
//   const at = await watch.changed;              // epoch ms (performance.timeOrigin + now), or null
//   screen.close();
import { closeSync, openSync, readSync } from 'node:fs';
import { join } from 'node:path';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';

/** The XWD header's fields this needs: where the pixels start and how a row is laid out. */
function readHeader(fd) {
  const head = Buffer.alloc(100);
  readSync(fd, head, 0, 100, 0);
  const field = (i) => head.readUInt32BE(i * 4);
  const headerSize = field(0);
  const bitsPerPixel = field(11);
  const bytesPerLine = field(12);
  const colormapEntries = field(19);
  if (bitsPerPixel !== 32) throw new Error(`framebuffer has ${bitsPerPixel} bits a pixel; 32 expected`);
  return { dataOffset: headerSize + colormapEntries * 12, bytesPerLine, width: field(4), height: field(5) };
}

/** Rows y to y + h - 1 of the screen, whole, in one read: a box's columns are picked from them. */
function readRows(fd, { dataOffset, bytesPerLine }, y, h, into = Buffer.alloc(bytesPerLine * h)) {
  readSync(fd, into, 0, bytesPerLine * h, dataOffset + y * bytesPerLine);
  return into;
}

if (!isMainThread && workerData?.screenWatch) {
  const fd = openSync(workerData.file, 'r');
  const header = readHeader(fd);
  const { bytesPerLine } = header;
  /** Pixels of the rectangle that differ between two reads of its rows. */
  const differing = ({ x, w, h }, a, b) => {
    let count = 0;
    for (let row = 0; row < h; row++) {
      const start = row * bytesPerLine + x * 4;
      for (let i = start; i < start + w * 4; i += 4) if (a.readUInt32LE(i) !== b.readUInt32LE(i)) count++;
    }
    return count;
  };
  const pause = new Int32Array(new SharedArrayBuffer(4));
  parentPort.on('message', ({ id, rect, threshold, timeoutMs }) => {
    const base = readRows(fd, header, rect.y, rect.h);
    const now = Buffer.alloc(base.length);
    parentPort.postMessage({ id, ready: true });
    const until = performance.now() + timeoutMs;
    for (;;) {
      readRows(fd, header, rect.y, rect.h, now);
      const t = performance.timeOrigin + performance.now();
      if (differing(rect, base, now) >= threshold) return parentPort.postMessage({ id, at: t });
      if (performance.now() > until) return parentPort.postMessage({ id, at: null });
      Atomics.wait(pause, 0, 0, 0.25);
    }
  });
}

/** Watches the screen of the Xvfb whose framebuffer folder is `dir`. */
export function openScreen(dir) {
  const file = join(dir, 'Xvfb_screen0');
  const fd = openSync(file, 'r');
  const { width, height } = readHeader(fd);
  closeSync(fd);
  const worker = new Worker(new URL(import.meta.url), { workerData: { screenWatch: true, file } });
  worker.unref();
  const waiting = new Map();
  let nextId = 0;
  worker.on('message', ({ id, ready, at }) => {
    const watch = waiting.get(id);
    if (ready) return watch.isReady();
    watch.isChanged(at);
    waiting.delete(id);
  });
  return {
    width,
    height,
    /** The first pixel (row by row) of exactly this colour (0xRRGGBB) on the screen, or null. */
    find(rgb) {
      const fd = openSync(file, 'r');
      try {
        const header = readHeader(fd);
        const { bytesPerLine } = header;
        const pixels = readRows(fd, header, 0, height);
        for (let y = 0; y < height; y++)
          for (let x = 0; x < width; x++) if ((pixels.readUInt32LE(y * bytesPerLine + x * 4) & 0xffffff) === rgb) return { x, y };
        return null;
      } finally {
        closeSync(fd);
      }
    },
    /**
     * `ready` resolves once the rectangle's pixels are read; `changed` then resolves to the
     * first moment (epoch ms) at least `threshold` of them differ, or null after `timeoutMs`.
     * One watch at a time: the worker reads nothing else meanwhile.
     */
    watch(rect, { threshold = 20, timeoutMs = 5000 } = {}) {
      const clipped = {
        x: Math.max(0, Math.round(rect.x)),
        y: Math.max(0, Math.round(rect.y)),
        w: Math.round(Math.min(rect.w, width - rect.x)),
        h: Math.round(Math.min(rect.h, height - rect.y)),
      };
      const id = nextId++;
      const watch = {};
      watch.ready = new Promise((resolve) => (watch.isReady = resolve));
      watch.changed = new Promise((resolve) => (watch.isChanged = resolve));
      waiting.set(id, watch);
      worker.postMessage({ id, rect: clipped, threshold, timeoutMs });
      return { ready: watch.ready, changed: watch.changed };
    },
    close: () => worker.terminate(),
  };
}
