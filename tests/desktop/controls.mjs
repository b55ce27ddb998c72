/**
 * Finding and using the program's controls the way a user tells them apart: by role,
 * label (accessible name) and visible text, never by class names or test ids. Every
 * desktop app from startDesktop() carries these methods.
 *
 * A query is an object:
 *   role     'button', 'link', 'textbox', 'combobox', 'checkbox', 'radio', 'row', 'cell',
 *            'heading', 'dialog', 'option', 'region', 'form', 'group', or any explicit role
 *            attribute ('menuitem', 'switch').
 *   name     the accessible name: aria-labelledby, aria-label, the control's <label>, its own
 *            text (icons are aria-hidden and do not count), then title or placeholder.
 *   text     the visible text of the element: the innermost elements whose text matches.
 *   within   a query (or an element reference) to look inside only.
 * A string matches the whole text with blanks folded; a RegExp matches anywhere.
 * Only rendered elements outside aria-hidden parts of the page count.
 *
 *   await app.clickOn({ role: 'button', name: 'Close & Log this trade' });
 *   await app.typeInto({ role: 'textbox', name: /^Exit Price/ }, '2010');
 *   await app.choose({ role: 'combobox', name: 'Outcome' }, 'Losses');
 *   await app.waitForText(/Trade closed and logged/i);
 */
import { setTimeout as sleep } from 'node:timers/promises';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const KEY = { ctrl: '\uE009', backspace: '\uE003', enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', End: '\uE010' };

// Runs in the page: arguments are (query, scope element or null); returns the matches.
const FIND = String.raw`
const [query, scope] = arguments;
const fold = (s) => (s || '').replace(/\s+/g, ' ').trim();
const test = (want, got) =>
  want == null ? true : typeof want === 'string' ? fold(got) === fold(want) : new RegExp(want.re, want.flags).test(fold(got));
const IMPLICIT = {
  button: 'button, input[type=button], input[type=submit], input[type=reset]',
  link: 'a[href]',
  textbox: 'textarea, input:not([type]), input[type=text], input[type=email], input[type=password], input[type=search], input[type=tel], input[type=url], input[type=number]',
  combobox: 'select:not([multiple])',
  checkbox: 'input[type=checkbox]',
  radio: 'input[type=radio]',
  row: 'tr',
  cell: 'td',
  heading: 'h1, h2, h3, h4, h5, h6',
  dialog: 'dialog',
  option: 'option',
  region: 'section[aria-label], section[aria-labelledby]',
  form: 'form[aria-label], form[aria-labelledby]',
  group: 'fieldset',
};
const shown = (el) => {
  if (el.closest('[aria-hidden="true"], [inert]')) return false;
  if (el.tagName === 'OPTION') return !!el.closest('select');
  if (el.getClientRects().length === 0) return false;
  return getComputedStyle(el).visibility !== 'hidden';
};
const contentText = (node, skip) => {
  if (node === skip) return '';
  if (node.nodeType === Node.TEXT_NODE) return node.textContent;
  if (node.nodeType !== Node.ELEMENT_NODE || node.getAttribute('aria-hidden') === 'true') return '';
  if (node.tagName === 'IMG') return node.getAttribute('alt') || '';
  if (['SELECT', 'TEXTAREA', 'INPUT', 'SCRIPT', 'STYLE'].includes(node.tagName)) return '';
  const display = getComputedStyle(node).display;
  if (display === 'none') return '';
  const inner = [...node.childNodes].map((c) => contentText(c, skip)).join('');
  return display.startsWith('inline') ? inner : ' ' + inner + ' ';
};
const nameOf = (el) => {
  const by = el.getAttribute('aria-labelledby');
  if (by) return by.split(/\s+/).map((id) => { const t = document.getElementById(id); return t ? contentText(t, el) : ''; }).join(' ');
  const aria = el.getAttribute('aria-label');
  if (aria && aria.trim()) return aria;
  if (el.labels && el.labels.length) return [...el.labels].map((l) => contentText(l, el)).join(' ');
  if (['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName)) return el.getAttribute('title') || el.getAttribute('placeholder') || '';
  const own = contentText(el, null);
  return fold(own) ? own : el.getAttribute('title') || '';
};
const root = scope || document;
let found;
if (query.role) {
  const css = [IMPLICIT[query.role], '[role="' + query.role + '"]'].filter(Boolean).join(', ');
  found = [...root.querySelectorAll(css)].filter((el) => {
    const explicit = el.getAttribute('role');
    return !explicit || explicit === query.role;
  });
} else if (query.name != null) {
  found = [...root.querySelectorAll('input, select, textarea, button, a[href], [role], [aria-label]')];
} else {
  found = [...root.querySelectorAll('*')];
}
found = found.filter((el) => shown(el) && test(query.name, nameOf(el)));
if (query.text != null) {
  found = found.filter((el) => test(query.text, el.innerText));
  // The innermost ones: an element whose child matches too is only a wrapper.
  found = found.filter((el) => !found.some((other) => other !== el && el.contains(other)));
}
return found;`;

const wire = (value) => (value instanceof RegExp ? { re: value.source, flags: value.flags } : value);
const describe = (query) =>
  JSON.stringify(query, (k, v) =>
    v instanceof RegExp ? String(v) : k === 'within' && v[ELEMENT_KEY] ? '(element)' : v,
  );

/** The query and user actions bound to one app from startDesktop(). */
export function controlsFor(app) {
  const { driver } = app;

  async function until(what, check, timeoutMs = 20000) {
    const end = Date.now() + timeoutMs;
    let last;
    for (;;) {
      try {
        last = await check();
        if (last) return last;
      } catch (error) {
        last = error.message;
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? ` (last: ${last})` : ''}`);
      await sleep(150);
    }
  }

  async function scopeOf(within) {
    if (!within) return null;
    if (within[ELEMENT_KEY]) return within;
    return controls.find(within);
  }

  const controls = {
    until,

    /** Every element that matches now (element references, possibly none). */
    async findAll(query) {
      const scope = await scopeOf(query.within);
      const wired = { role: query.role, name: wire(query.name), text: wire(query.text) };
      return app.execute(FIND, [wired, scope]);
    },

    /** The one element that matches, waiting for it; more than one match is an error in the test. */
    async find(query, timeoutMs = 20000) {
      let count = 0;
      const found = await until(
        describe(query),
        async () => {
          const all = await controls.findAll(query);
          count = all.length;
          return all.length === 1 ? all[0] : null;
        },
        timeoutMs,
      ).catch((error) => {
        throw new Error(count > 1 ? `${count} elements match ${describe(query)}` : error.message);
      });
      return found;
    },

    /** Whether something matches now. */
    async has(query) {
      return (await controls.findAll(query)).length > 0;
    },

    /** A real click on the control once it is there and enabled (a toast in the way is waited out). */
    async clickOn(query, timeoutMs = 20000) {
      let refused = '';
      await until(
        `${describe(query)} to take a click`,
        async () => {
          // A table row takes its click on a cell, as under a user's pointer (the driver
          // finds no point of a row itself to click).
          const [element, enabled] = await app.execute(
            `const el = arguments[0];
             const target = el.tagName === 'TR' && el.cells.length ? el.cells[0] : el;
             target.scrollIntoView({ block: 'center' });
             return [target, !el.disabled && el.getAttribute('aria-disabled') !== 'true'];`,
            [await controls.find(query, timeoutMs)],
          );
          if (!enabled) {
            refused = 'disabled';
            return null;
          }
          try {
            await driver.request('POST', driver.s(`/element/${element[ELEMENT_KEY]}/click`), {});
            return true;
          } catch (error) {
            if (!/intercepted|stale|not interactable/i.test(error.message)) throw error;
            refused = error.message;
            return null;
          }
        },
        timeoutMs,
      ).catch((error) => {
        throw new Error(`${error.message}${refused ? `: ${refused}` : ''}`);
      });
    },

    /** Types into a text field as a user would (real key presses), replacing what it held. */
    async typeInto(query, text) {
      const element = await controls.find(query);
      const id = element[ELEMENT_KEY];
      const send = (keys) => driver.request('POST', driver.s(`/element/${id}/value`), { text: keys });
      // Ctrl+A alone: the driver lets its modifier go only at the end of the keys it was sent.
      if (await app.execute('return arguments[0].value', [element])) await send(`${KEY.ctrl}a`);
      await send(KEY.backspace + text.replace(/\n/g, KEY.enter));
      const now = await app.execute('return arguments[0].value', [element]);
      if (now !== text)
        throw new Error(`${describe(query)} holds ${JSON.stringify(now)} after typing ${JSON.stringify(text)}`);
    },

    /** Presses and releases one key ('Escape', 'Tab', 'End') wherever the focus is, as the keyboard does. */
    async press(key) {
      const value = KEY[key];
      if (!value) throw new Error(`no key named ${key}`);
      const keyboard = {
        type: 'key',
        id: 'keyboard',
        actions: [
          { type: 'keyDown', value },
          { type: 'keyUp', value },
        ],
      };
      await driver.request('POST', driver.s('/actions'), { actions: [keyboard] });
      await driver.request('DELETE', driver.s('/actions'));
    },

    /** Whether the matching element has the keyboard focus. */
    async isFocused(query) {
      return app.execute('return document.activeElement === arguments[0]', [await controls.find(query)]);
    },

    /**
     * Sets a date or time field the way its picker does (the value, then input and change
     * events), since such fields take no free typing.
     */
    async setValue(query, value) {
      const element = await controls.find(query);
      await app.execute(
        `const [el, value] = arguments;
         const proto = el.tagName === 'SELECT' ? HTMLSelectElement.prototype : el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
         Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
         el.dispatchEvent(new Event('input', { bubbles: true }));
         el.dispatchEvent(new Event('change', { bubbles: true }));`,
        [element, value],
      );
    },

    /** Picks the option with that visible text in a select. */
    async choose(query, optionText) {
      const element = await controls.find(query);
      const value = await app.execute(
        `const [el, want] = arguments;
         const option = [...el.options].find((o) => o.text.replace(/\\s+/g, ' ').trim() === want);
         return option ? option.value : null;`,
        [element, optionText],
      );
      if (value === null) throw new Error(`${describe(query)} has no option ${JSON.stringify(optionText)}`);
      await app.execute(
        `const [el, value] = arguments;
         Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(el, value);
         el.dispatchEvent(new Event('change', { bubbles: true }));`,
        [element, value],
      );
    },

    /** The visible text of the matching element (a select's chosen option), or of the whole page. */
    async textOf(query) {
      if (!query) return app.execute('return document.body ? document.body.innerText : ""');
      // A select shows its chosen option.
      return app.execute(
        `const el = arguments[0];
         return el.tagName === 'SELECT' ? (el.selectedOptions[0]?.text ?? '') : el.innerText;`,
        [await controls.find(query)],
      );
    },

    /** Waits until the page (or the element of `within`) shows text matching `pattern`. */
    async waitForText(pattern, { within, timeoutMs = 20000 } = {}) {
      const re = pattern instanceof RegExp ? pattern : new RegExp(pattern.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
      return until(
        `the text ${re}`,
        async () => {
          const text = within ? await controls.textOf(within) : await controls.textOf();
          return re.test(text) ? text : null;
        },
        timeoutMs,
      );
    },
  };
  return controls;
}
