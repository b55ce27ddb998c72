import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import postcss, { type AtRule, type Declaration } from 'postcss';
import { describe, expect, it, test } from 'vitest';

const require = createRequire(import.meta.url);
const woff2Only = require('./woff2Only.js') as () => postcss.Plugin;

function run(css: string): string {
  return postcss([woff2Only()]).process(css, { from: undefined }).css;
}

function faces(css: string): AtRule[] {
  const found: AtRule[] = [];
  postcss.parse(css).walkAtRules('font-face', (rule) => void found.push(rule));
  return found;
}

function declarations(rule: AtRule): Record<string, string> {
  const out: Record<string, string> = {};
  rule.each((node) => {
    if (node.type === 'decl') out[(node as Declaration).prop] = (node as Declaration).value;
  });
  return out;
}

describe('woff2Only', () => {
  test.each([
    [
      'woff beside woff2 goes',
      `src: url(./a.woff2) format('woff2'), url(./a.woff) format('woff')`,
      `src: url(./a.woff2) format('woff2')`,
    ],
    [
      'local faces and other formats stay',
      `src: local('A'), url("a.woff") format("woff"), url("a.woff2") format("woff2"), url(a.ttf) format('truetype')`,
      `src: local('A'), url("a.woff2") format("woff2"), url(a.ttf) format('truetype')`,
    ],
    ['formats known by extension alone', `src: url(a.woff?v=1), url(a.woff2?v=1)`, `src: url(a.woff2?v=1)`],
    ['a face offered as woff alone keeps it', `src: url(a.woff) format('woff')`, `src: url(a.woff) format('woff')`],
    [
      'commas inside quotes are not separators',
      `src: url("a,b.woff2") format('woff2'), url("a,b.woff") format('woff')`,
      `src: url("a,b.woff2") format('woff2')`,
    ],
    ['local only', `src: local('Arial'), local('Arimo')`, `src: local('Arial'), local('Arimo')`],
  ])('%s', (_name, src, expected) => {
    expect(run(`@font-face { font-family: 'A'; ${src}; }`)).toBe(`@font-face { font-family: 'A'; ${expected}; }`);
  });

  it('leaves src outside @font-face alone', () => {
    const css = `.x { src: url(a.woff2) format('woff2'), url(a.woff) format('woff'); }`;
    expect(run(css)).toBe(css);
  });

  it('keeps every face of the bundled font packages, with one woff2 source each', () => {
    const fontsTs = readFileSync(path.join(__dirname, 'fonts.ts'), 'utf8');
    const sheets = [...fontsTs.matchAll(/^import '(@fontsource\/[^']+\.css)';$/gm)].map((m) => m[1]);
    expect(sheets.length).toBeGreaterThan(0);
    for (const sheet of sheets) {
      const css = readFileSync(require.resolve(sheet), 'utf8');
      const before = faces(css);
      const after = faces(run(css));
      expect(after.length).toBe(before.length);
      after.forEach((face, i) => {
        const was = declarations(before[i]);
        const now = declarations(face);
        const woff2 = /url\([^)]*\.woff2\) format\('woff2'\)/.exec(was.src)?.[0];
        expect(woff2, `${sheet}: ${was.src}`).toBeDefined();
        expect(now).toEqual({ ...was, src: woff2 });
      });
    }
  });
});
