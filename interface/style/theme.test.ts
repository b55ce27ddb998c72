import { readFileSync } from 'node:fs';
import path from 'node:path';
import postcss from 'postcss';
import tailwindcss from 'tailwindcss';
import { describe, expect, it } from 'vitest';
import config from '../tailwind.config';
import { COMPONENT_CLASSES, ROOT_VARIABLES } from './theme';

const globals = readFileSync(path.join(__dirname, 'globals.css'), 'utf8');

/** The stylesheet Tailwind builds when the given markup is all the interface uses. */
async function stylesheetFor(markup: string): Promise<string> {
  const result = await postcss([tailwindcss({ ...config, content: [{ raw: markup, extension: 'html' }] })]).process(
    globals,
    {
      from: undefined,
    },
  );
  return result.css;
}

/** The declarations of every top-level rule for exactly this selector, joined. */
function rule(css: string, selector: string): string {
  const escaped = selector.replace(/[.*+?^${}()|[\]\\/:%]/g, '\\$&');
  const matches = css.matchAll(new RegExp(`(^|[\\s}])${escaped}\\s*\\{([^}]*)\\}`, 'gm'));
  return [...matches].map((m) => m[2].replace(/\s+/g, ' ').trim()).join(' ');
}

describe('stylesheet', () => {
  it('ships every component class even when no screen uses it yet, and lists no class it lacks', async () => {
    const css = await stylesheetFor('');
    const defined = new Set([...globals.matchAll(/\.([a-z][a-z0-9-]*)/g)].map((m) => m[1]));
    for (const name of COMPONENT_CLASSES) {
      expect(defined.has(name), name).toBe(true);
      expect(css, name).toMatch(new RegExp(`\\.${name}[\\s{:,.>]`));
    }
  });

  it('ships the keyframes that component classes name without an animate- utility', async () => {
    const css = await stylesheetFor('');
    for (const name of ['fade', 'pop', 'slidein', 'glitch', 'rise', 'sheen'])
      expect(css).toContain(`@keyframes ${name}`);
  });

  it('declares the root variables with their values', () => {
    for (const [name, value] of Object.entries(ROOT_VARIABLES)) {
      expect(globals).toContain(`${name}: ${value};`);
    }
  });

  it.each([
    ['.font-headline-lg', /text-transform: uppercase; letter-spacing: 0.045em/],
    ['.font-headline-sm', /letter-spacing: 0.02em/],
    ['.font-label-micro', /font-variant-numeric: tabular-nums; letter-spacing: 0/],
    ['.font-metric-display', /text-shadow: 0 0 18px color-mix\(in srgb, currentColor 40%, transparent\)/],
    ['.font-mono', /font-variant-numeric: tabular-nums/],
    ['.text-label-micro', /font-size: 10px; line-height: 13px; font-weight: 500/],
    ['.text-headline-sm', /font-size: 13.5px; line-height: 18px; font-weight: 600/],
    ['.rounded', /border-radius: 0.125rem/],
    ['.rounded-lg', /border-radius: 0.25rem/],
    ['.gap-space-md', /gap: 0.625rem/],
    ['.px-space-sm', /padding-left: 0.3125rem; padding-right: 0.3125rem/],
    ['.shadow-glow-y', /0 0 12px rgba\(252,238,10,.45\), 0 0 2px rgba\(252,238,10,.9\)/],
    ['.animate-pop', /animation: pop 0.28s cubic-bezier\(.2,.8,.2,1\) both/],
    ['.animate-glitch', /animation: glitch 4s steps\(1\) infinite/],
    ['.bg-primary/10', /background-color: rgb\(252 238 10 \/ 0.1\)/],
    ['.text-tertiary-container', /color: rgb\(255 0 60/],
  ])('%s', async (selector, declarations) => {
    const className = selector.slice(1);
    const css = await stylesheetFor(`<div class="${className}"></div>`);
    // In CSS the class's "/" is escaped.
    expect(rule(css, selector.replace('/', '\\/'))).toMatch(declarations);
  });

  it('keeps a component class written with the important mark (as in `!!panel.x`) from forcing its rules on other classes', async () => {
    // Tailwind clones every rule that names such a class with !important; a selector that
    // groups it with other classes in one :is() would carry them into the clone.
    const css = await stylesheetFor(`<div class="!panel !chip !cut-sm !sheen"></div>`);
    const forced = [...css.matchAll(/([^{}]+)\{([^}]*!important[^}]*)\}/g)].map((m) => m[1].trim());
    expect(forced.some((selectors) => selectors.includes('.\\!panel'))).toBe(true);
    for (const selectors of forced)
      expect(selectors).not.toMatch(/\.(panel|chip|cut-sm|sheen|btn-ghost|btn-primary|btn-go|btn-danger)\b/);
  });

  it('offers only the theme colours, not the default palette', async () => {
    const css = await stylesheetFor('<div class="text-red-500 bg-slate-900 rounded-md text-on-surface"></div>');
    expect(css).not.toContain('.text-red-500');
    expect(css).not.toContain('.bg-slate-900');
    expect(css).not.toContain('.rounded-md');
    expect(css).toContain('.text-on-surface');
  });
});
