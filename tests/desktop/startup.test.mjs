// Start-up paths of the program that need no window.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

const binary = process.env.QUILLARY_BINARY;

test('--version prints the compiled-in identity', () => {
  const r = spawnSync(binary, ['--version'], { encoding: 'utf8' });
  assert.equal(r.status, 0);
  assert.equal(r.stdout, 'Quillary 0.9.3\n');
});

test('without a display the program ends with 101 and one line on standard error', () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const r = spawnSync(binary, [], { encoding: 'utf8', env, timeout: 30000 });
  assert.equal(r.status, 101);
  assert.equal(r.signal, null);
  const lines = r.stderr.trimEnd().split('\n');
  assert.equal(lines.length, 1, r.stderr);
  assert.match(lines[0], /^error while building the application: /);
});
