// Browser tests against the built export, in Debian's Chromium, with every non-local request blocked.
// Run: node --test e2e/browser.test.mjs   (QUILLARY_EXPORT_DIR overrides interface/out)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startStaticServer } from './staticServer.mjs';
import { buildKitFixture } from './fixture/build.mjs';

const interfaceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const exportDir = path.resolve(process.env.QUILLARY_EXPORT_DIR ?? path.join(interfaceDir, 'out'));
const artifactsDir = path.join(interfaceDir, 'test-results');
const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const JOURNAL_SHELLS = ['/', '/trades/', '/analytics/', '/calendar/', '/chart/', '/library/', '/settings/'];
const YELLOW = 'rgb(252, 238, 10)';

let server;
let browser;
let fixtureDir;

before(async () => {
  if (!existsSync(path.join(exportDir, 'index.html'))) {
    execFileSync('npm', ['run', '--silent', 'build'], {
      cwd: interfaceDir,
      stdio: 'inherit',
      env: { ...process.env, NEXT_TELEMETRY_DISABLED: '1' },
    });
  }
  fixtureDir = await mkdtemp(path.join(os.tmpdir(), 'quillary-kit-fixture-'));
  await buildKitFixture(fixtureDir, exportDir);
  server = await startStaticServer([
    ['/', exportDir],
    ['/__kit/', fixtureDir],
  ]);
  await mkdir(artifactsDir, { recursive: true });
  // launch() starts from a fresh temporary profile every run: no cache from an earlier run can hide a network fetch.
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (fixtureDir) await rm(fixtureDir, { recursive: true, force: true });
});

/** A browser context that may reach only the local server; everything else is recorded and refused. */
async function offlineContext(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, ...options });
  const blocked = [];
  const served = [];
  await context.route(
    (url) => url.origin !== server.origin,
    (route) => {
      blocked.push(route.request().url());
      return route.abort();
    },
  );
  context.on('requestfinished', (request) => served.push(request.url()));
  return { context, blocked, served };
}

async function openKit(options) {
  const session = await offlineContext(options);
  const page = await session.context.newPage();
  await page.goto(`${server.origin}/__kit/`);
  await page.locator('#gallery-panel').waitFor();
  return { ...session, page };
}

describe('page shells', () => {
  it('every journal shell and the login shell show the dark page without scripts, title and description set', async () => {
    const { context, blocked } = await offlineContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    for (const route of [...JOURNAL_SHELLS, '/login/']) {
      const response = await page.goto(server.origin + route);
      assert.equal(response.status(), 200, route);
      assert.equal(await page.title(), 'Quillary', route);
      const description = await page.locator('meta[name="description"]').getAttribute('content');
      assert.match(description, /prop-firm traders.*Know your rules\. Keep your account\.$/, route);
      const look = await page.evaluate(() => {
        const backdrop = document.querySelector('.cp-backdrop');
        return {
          htmlClass: document.documentElement.className,
          htmlBackground: getComputedStyle(document.documentElement).backgroundColor,
          bodyColour: getComputedStyle(document.body).color,
          backdrop: backdrop && getComputedStyle(backdrop).backgroundImage,
          backdropHidden: backdrop?.getAttribute('aria-hidden'),
          scanlines: document.querySelector('.cp-scanlines')?.getAttribute('aria-hidden'),
          lang: document.documentElement.lang,
        };
      });
      assert.deepEqual(look.htmlClass.split(' ').sort(), ['dark', 'fvar-display', 'fvar-inter', 'fvar-mono'], route);
      assert.equal(look.htmlBackground, 'rgb(6, 6, 8)', route);
      assert.equal(look.bodyColour, 'rgb(241, 240, 232)', route);
      assert.match(look.backdrop ?? '', /radial-gradient.*linear-gradient/, route);
      assert.equal(look.backdropHidden, 'true');
      assert.equal(look.scanlines, 'true');
      assert.equal(look.lang, 'en');
    }
    await page.goto(server.origin + '/');
    await page.screenshot({ path: path.join(artifactsDir, 'shell-dashboard.png') });
    assert.deepEqual(blocked, []);
    await context.close();
  });

  it('the not-found page keeps the backdrop and light text on it', async () => {
    const { context, blocked } = await offlineContext({ colorScheme: 'light' });
    const page = await context.newPage();
    for (const route of ['/404.html', '/404/', '/no/such/page/']) {
      await page.goto(server.origin + route);
      assert.equal(await page.title(), '404: This page could not be found.', route);
      assert.equal(await page.locator('h1').textContent(), '404');
      assert.equal(await page.locator('h2').textContent(), 'This page could not be found.');
      const colours = await page.evaluate(() => ({
        text: getComputedStyle(document.querySelector('h2')).color,
        page: getComputedStyle(document.documentElement).backgroundColor,
      }));
      assert.equal(colours.page, 'rgb(6, 6, 8)');
      assert.equal(colours.text, 'rgb(255, 255, 255)');
    }
    await page.screenshot({ path: path.join(artifactsDir, 'not-found.png') });
    assert.deepEqual(blocked, []);
    await context.close();
  });

  it('the backdrop bitmap draws the picture of its gradients, and again after the window changes size', async () => {
    const { context, blocked } = await offlineContext({ viewport: { width: 1300, height: 820 } });
    const page = await context.newPage();
    await page.goto(server.origin + '/login/');
    // The gradients as the page is served, before its scripts replace them with the bitmap.
    const served = await (await context.request.get(server.origin + '/login/')).text();
    const gradients = /class="cp-backdrop"[^>]*style="background:([^"]+)"/.exec(served)?.[1].replace(/&quot;/g, '"');
    assert.match(gradients ?? '', /radial-gradient.*linear-gradient/);
    await page.addStyleTag({ content: 'body > :not(.cp-backdrop) { visibility: hidden !important; }' });

    // Screenshots of the layer alone, drawn each way, compared in the page (it decodes PNG).
    const layerAs = async (shown) => {
      await page.waitForFunction(() => !document.querySelector('.cp-backdrop').getAttribute('style'));
      await page.evaluate(
        ([shown, gradients]) => {
          const layer = document.querySelector('.cp-backdrop');
          layer.querySelector('canvas').style.visibility = shown === 'bitmap' ? '' : 'hidden';
          layer.style.background = shown === 'bitmap' ? '' : gradients;
        },
        [shown, gradients],
      );
      const png = (await page.screenshot()).toString('base64');
      await page.evaluate(() => {
        const layer = document.querySelector('.cp-backdrop');
        layer.querySelector('canvas').style.visibility = '';
        layer.removeAttribute('style');
      });
      return png;
    };
    const difference = (a, b) =>
      page.evaluate(
        async (pngs) => {
          const pixels = await Promise.all(
            pngs.map(async (png) => {
              const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
              const canvas = new OffscreenCanvas(image.width, image.height);
              const ctx = canvas.getContext('2d');
              ctx.drawImage(image, 0, 0);
              return ctx.getImageData(0, 0, image.width, image.height).data;
            }),
          );
          let worst = 0;
          let off = 0;
          for (let i = 0; i < pixels[0].length; i += 4)
            for (let c = 0; c < 3; c++) {
              const d = Math.abs(pixels[0][i + c] - pixels[1][i + c]);
              worst = Math.max(worst, d);
              if (d > 2) off++;
            }
          return { worst, off, pixels: pixels[0].length / 4 };
        },
        [a, b],
      );

    for (const size of [null, { width: 1000, height: 700 }]) {
      if (size) await page.setViewportSize(size);
      await page.waitForTimeout(200); // the redraw follows the next frame
      const drawn = await difference(await layerAs('bitmap'), await layerAs('gradients'));
      // Gradient dithering differs by a level or two here and there; a grid line or a glow out of
      // place differs by more, over whole lines and areas.
      assert.ok(
        drawn.worst <= 4 && drawn.off < drawn.pixels / 1000,
        `${JSON.stringify(size)}: ${JSON.stringify(drawn)}`,
      );
    }
    assert.deepEqual(blocked, []);
    await context.close();
  });
});

describe('fonts', () => {
  const FAMILIES = ['Chakra Petch', 'Inter', 'JetBrains Mono', 'Material Symbols Outlined'];

  it('all four families load from the export itself while the network is blocked', async () => {
    const { context, page, blocked, served } = await openKit();
    const loaded = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts]
        .filter((face) => face.status === 'loaded')
        .map((face) => face.family.replace(/"/g, ''));
    });
    for (const family of FAMILIES) assert.ok(loaded.includes(family), `${family} loaded (got ${[...new Set(loaded)]})`);
    const fontFiles = served.filter((url) => /\.woff2?$/.test(url));
    assert.ok(fontFiles.length >= 4, 'font files fetched');
    for (const url of fontFiles) assert.ok(url.startsWith(`${server.origin}/_next/static/media/`), url);
    assert.deepEqual(blocked, []);
    await page.screenshot({ path: path.join(artifactsDir, 'kit-gallery.png'), fullPage: true });
    await context.close();
  });

  it('the export carries each face once, as woff2', () => {
    const media = readdirSync(path.join(exportDir, '_next/static/media'));
    assert.ok(media.filter((name) => name.endsWith('.woff2')).length >= 4, 'woff2 files in the export');
    assert.deepEqual(
      media.filter((name) => name.endsWith('.woff')),
      [],
    );
  });

  it('a journal shell can load each family on demand, offline', async () => {
    const { context, blocked } = await offlineContext();
    const page = await context.newPage();
    await page.goto(server.origin + '/');
    const found = await page.evaluate(async (families) => {
      const out = {};
      for (const family of families) out[family] = (await document.fonts.load(`16px "${family}"`, 'Ab')).length;
      return out;
    }, FAMILIES);
    for (const family of FAMILIES) assert.ok(found[family] > 0, `${family}: ${found[family]}`);
    assert.deepEqual(blocked, []);
    await context.close();
  });
});

describe('modals', () => {
  it('Escape waits for the drawer, then closes the later modal, then the earlier one; the overlay closes nothing', async () => {
    const { context, page } = await openKit();
    const dialogs = page.getByRole('dialog');
    await page.click('#open-first');
    await page.click('#open-second');
    assert.equal(await dialogs.count(), 2);
    await page.waitForTimeout(400); // past the fade and pop, for the picture
    await page.screenshot({ path: path.join(artifactsDir, 'modals.png') });

    await page.keyboard.press('Control+Enter');
    assert.deepEqual(await page.evaluate(() => window.dialogLog), ['second']);

    await page.mouse.click(240, 80); // the overlay, outside both dialog boxes
    assert.equal(await dialogs.count(), 2);

    await page.click('#toggle-drawer');
    await page.keyboard.press('Escape');
    assert.equal(await dialogs.count(), 2, 'drawer open: no modal closes');
    await page.click('#toggle-drawer');

    await page.keyboard.press('Escape');
    assert.equal(await dialogs.count(), 1);
    assert.equal(await dialogs.getByRole('heading').textContent(), 'First dialog');
    await page.keyboard.press('Control+Enter');
    assert.deepEqual(await page.evaluate(() => window.dialogLog), ['second', 'first']);

    await page.keyboard.press('Escape');
    assert.equal(await dialogs.count(), 0);
    await context.close();
  });
});

describe('Markdown', () => {
  it('a hostile body renders inert; web links leave the program, script links do nothing', async () => {
    const { context, page, blocked } = await openKit();
    const markdown = page.locator('#markdown');
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.equal(await markdown.locator('img, script').count(), 0);
    assert.match(await markdown.textContent(), /<img src="x" onerror="window\.pwned = 1">/);
    assert.equal(
      await markdown.getByText('image', { exact: true }).count(),
      1,
      'unresolvable stored image shows its placeholder',
    );
    const boxes = markdown.getByRole('checkbox');
    assert.deepEqual(await boxes.evaluateAll((els) => els.map((e) => e.getAttribute('aria-checked'))), [
      'true',
      'false',
    ]);
    await boxes.nth(1).click({ force: true });
    assert.equal(await boxes.nth(1).getAttribute('aria-checked'), 'false');

    const scriptLink = markdown.getByText('run me');
    assert.equal(await scriptLink.getAttribute('href'), null);
    const before = page.url();
    await scriptLink.click();
    await page.waitForTimeout(300);
    assert.equal(page.url(), before);
    assert.equal(context.pages().length, 1);
    assert.equal(await page.evaluate(() => window.pwned), undefined);

    const popup = context.waitForEvent('page');
    await markdown.getByText('docs').click();
    await popup;
    assert.equal(page.url(), before, 'the program window stays where it is');
    await page.waitForTimeout(300);
    assert.ok(blocked.includes('https://example.com/docs'), `new window asked for the link: ${blocked}`);
    await context.close();
  });
});

describe('toasts', () => {
  it('"ok" and "info" last 3 s, "err" 6 s, each on its own timer', async () => {
    const { context } = await offlineContext();
    const page = await context.newPage();
    const start = new Date('2025-03-05T10:00:00Z');
    await page.clock.install({ time: start });
    await page.goto(`${server.origin}/__kit/`);
    await page.locator('#gallery-panel').waitFor();
    await page.clock.pauseAt(new Date(start.getTime() + 10_000));
    const toasts = () => page.locator('#toasts li').evaluateAll((items) => items.map((li) => li.dataset.kind));
    await page.click('#toast-ok');
    await page.click('#toast-info');
    await page.click('#toast-err');
    assert.deepEqual(await toasts(), ['ok', 'info', 'err']);
    await page.clock.runFor(2999);
    assert.deepEqual(await toasts(), ['ok', 'info', 'err']);
    await page.clock.runFor(1);
    assert.deepEqual(await toasts(), ['err']);
    await page.clock.runFor(2999);
    assert.deepEqual(await toasts(), ['err']);
    await page.clock.runFor(1);
    assert.deepEqual(await toasts(), []);
    await context.close();
  });
});

describe('stylesheet rules', () => {
  // A target may name a pseudo-element: '.sheen::after'.
  const style = (page, target, ...props) => {
    const [selector, pseudo = null] = target.split(/(?=::)/);
    return page
      .locator(selector)
      .first()
      .evaluate(
        (el, [names, pseudoElement]) => {
          // Read the end state of any running transition (hover), not a frame of it.
          for (const animation of el.getAnimations()) if (animation instanceof CSSTransition) animation.finish();
          const computed = getComputedStyle(el, pseudoElement);
          return names.map((name) => computed.getPropertyValue(name));
        },
        [props, pseudo],
      );
  };

  it('panels cut their corners by --notch, 14 px unless overridden', async () => {
    const { context, page } = await openKit();
    assert.match((await style(page, '#gallery-panel', 'clip-path'))[0], /calc\(100% - 14px\)/);
    assert.match((await style(page, '#red-panel', 'clip-path'))[0], /calc\(100% - 20px\)/);
    assert.deepEqual(await style(page, '#gallery-panel', 'animation-name', 'animation-duration'), ['rise', '0.46s']);
    const keyframes = await page.evaluate(() =>
      [...document.styleSheets].flatMap((sheet) =>
        [...sheet.cssRules].filter((r) => r instanceof CSSKeyframesRule).map((r) => r.name),
      ),
    );
    for (const name of ['fade', 'pop', 'slidein', 'glitch', 'rise', 'sheen'])
      assert.ok(keyframes.includes(name), `@keyframes ${name}`);
    await context.close();
  });

  it('with reduced motion every animation lasts 1 ms, runs once and starts at once', async () => {
    const { context, page } = await openKit({ reducedMotion: 'reduce' });
    // The sheen's band is a layer of its own (::after) that slides.
    for (const selector of ['#gallery-panel', '#red-panel', '.animate-spin', '.sheen::after']) {
      const [duration, count, delay] = await style(
        page,
        selector,
        'animation-duration',
        'animation-iteration-count',
        'animation-delay',
      );
      assert.deepEqual([duration, count, delay], ['0.001s', '1', '0s'], selector);
    }
    // Its one run over, the band is hidden: no highlight stands still on the bar. The run may
    // have just started again (the decorations wake when the window gets the focus), so the
    // check waits for it to end.
    await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished.catch(() => {}))));
    assert.deepEqual(await style(page, '.sheen::after', 'opacity'), ['0']);
    await context.close();
  });

  it('hover: the selected segment stays yellow, a disabled primary button neither brightens nor lifts', async () => {
    const { context, page } = await openKit();
    const selected = page.locator('.seg-btn-on');
    await selected.hover();
    assert.equal((await style(page, '.seg-btn-on', 'color'))[0], YELLOW);
    await page.hover('#btn-disabled', { force: true });
    assert.deepEqual(await style(page, '#btn-disabled', 'transform', 'filter', 'opacity', 'cursor'), [
      'none',
      'none',
      '0.35',
      'not-allowed',
    ]);
    await page.hover('#btn-primary');
    const [transform, filter] = await style(page, '#btn-primary', 'transform', 'filter');
    assert.match(transform, /matrix\(1, 0, 0, 1, 0, -1\)/);
    assert.match(filter, /brightness\(1\.08\)/);
    await context.close();
  });

  it('draws every icon the interface names as one glyph of the cut-down icon font', async () => {
    const { context, page, served } = await openKit();
    await page.evaluate(() => document.fonts.ready);
    const drawn = await page.evaluate(() =>
      [...document.querySelectorAll('#icon-sheet [data-icon] .msym')].map((icon) => ({
        name: icon.parentElement.dataset.icon,
        // The text's own width: the icon's box is one square whatever it holds.
        width: (() => {
          const text = document.createRange();
          text.selectNodeContents(icon);
          return text.getBoundingClientRect().width;
        })(),
      })),
    );
    assert.ok(drawn.length > 100, `icons on the sheet: ${drawn.length}`);
    // A name the font cannot join into its icon is laid out as letters: wider or narrower than one square.
    const notGlyphs = drawn.filter((icon) => Math.abs(icon.width - 30) > 1);
    assert.deepEqual(notGlyphs, []);
    const iconFont = served.filter((url) => /material-symbols-outlined[^/]*\.woff2$/.test(url));
    assert.equal(iconFont.length, 1);
    const bytes = await page.evaluate(async (url) => (await (await fetch(url)).arrayBuffer()).byteLength, iconFont[0]);
    assert.ok(bytes < 400_000, `icon font of ${bytes} bytes: not cut down`);
    await context.close();
  });

  it('an icon whose font is still loading keeps its square and shows no word', async () => {
    const { context, blocked } = await offlineContext();
    // Hold the icon font back so the page is caught in the loading window.
    await context.route('**/material-symbols-outlined*.woff2', () => {});
    const page = await context.newPage();
    await page.goto(`${server.origin}/__kit/`);
    await page.locator('#gallery-panel').waitFor();
    const icon = page.locator('section:not(#icon-sheet) .msym', { hasText: 'candlestick_chart' });
    const box = await icon.boundingBox();
    assert.ok(Math.abs(box.width - 30) < 1 && box.height <= 31, `icon box ${JSON.stringify(box)}`);
    assert.equal(await page.evaluate(() => document.fonts.check('30px "Material Symbols Outlined"')), false);
    assert.deepEqual(blocked, []);
    await context.close();
  });
});
