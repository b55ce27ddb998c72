// PostCSS plugin: an @font-face that offers a face as woff2 and as woff keeps the
// woff2 source only. Every engine the program runs in reads woff2, and a url()
// dropped here is never copied into the export, so each face ships once.

/** Splits a declaration value at the commas outside quotes and parentheses. */
function splitList(value) {
  const parts = [];
  let depth = 0;
  let quote = '';
  let start = 0;
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (quote) {
      if (c === '\\') i++;
      else if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(') depth++;
    else if (c === ')') depth--;
    else if (c === ',' && depth === 0) {
      parts.push(value.slice(start, i).trim());
      start = i + 1;
    }
  }
  parts.push(value.slice(start).trim());
  return parts;
}

/** The format a source names: its format() hint, else its url's extension. */
function formatOf(source) {
  const hint = /format\(\s*["']?([\w-]+)["']?\s*\)/i.exec(source);
  if (hint) return hint[1].toLowerCase();
  const url = /url\(\s*["']?([^"')]*)/i.exec(source);
  const extension = url && /\.(\w+)(?:[?#].*)?$/.exec(url[1]);
  return extension ? extension[1].toLowerCase() : '';
}

function woff2Only() {
  return {
    postcssPlugin: 'woff2-only',
    AtRule: {
      'font-face': (rule) => {
        rule.each((node) => {
          if (node.type !== 'decl' || node.prop.toLowerCase() !== 'src') return;
          const sources = splitList(node.value);
          if (!sources.some((source) => formatOf(source) === 'woff2')) return;
          const kept = sources.filter((source) => formatOf(source) !== 'woff');
          if (kept.length < sources.length) node.value = kept.join(', ');
        });
      },
    },
  };
}
woff2Only.postcss = true;

module.exports = woff2Only;
