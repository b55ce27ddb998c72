// Test helpers live in testing folders; the program itself never reaches into them.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

const ROOT = __dirname;
const PRODUCT_FOLDERS = ['app', 'domain', 'storage', 'kit', 'frame', 'style', 'views', 'broker'];
const IMPORT = /(?:from|import)\s*\(?\s*'([^']+)'/g;
// `export function resetForTests`, `export const dataForTest`, `export { fooForTests }`.
const TEST_ONLY_EXPORT = /\bexport\b[^;=(}]*?\b(\w*ForTests?)\b/g;

function productFiles(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir)) {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) {
      if (name !== 'testing' && name !== 'e2e') out.push(...productFiles(full));
    } else if (/\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name)) {
      out.push(full);
    }
  }
  return out;
}

describe('the testing boundary', () => {
  it('no product module imports a test helper, test runner or Node-only module', () => {
    const offences: string[] = [];
    for (const folder of PRODUCT_FOLDERS) {
      for (const file of productFiles(path.join(ROOT, folder))) {
        for (const [, spec] of readFileSync(file, 'utf8').matchAll(IMPORT)) {
          if (/(^|\/)testing(\/|$)|^vitest|^@testing-library|^node:/.test(spec)) {
            offences.push(`${path.relative(ROOT, file)} → ${spec}`);
          }
        }
      }
    }
    expect(offences).toEqual([]);
  });

  it('no product module exports a name meant only for tests', () => {
    const offences: string[] = [];
    for (const folder of PRODUCT_FOLDERS) {
      for (const file of productFiles(path.join(ROOT, folder))) {
        for (const [, name] of readFileSync(file, 'utf8').matchAll(TEST_ONLY_EXPORT)) {
          offences.push(`${path.relative(ROOT, file)} → ${name}`);
        }
      }
    }
    expect(offences).toEqual([]);
  });
});
