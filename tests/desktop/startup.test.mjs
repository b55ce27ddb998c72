// Start-up paths of the program that need no window.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

const binary = process.env.QUILLARY_BINARY;

// None of these may open a window: without a display a window would end with 101.
const noDisplay = () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return env;
};

test('the command line: help, version and refusals end at once with their codes', () => {
  const cases = [
    { args: ['--version'], status: 0, stdout: /^Quillary 0\.9\.3\n$/, stderr: /^$/ },
    { args: ['--help'], status: 0, stdout: /^Usage: Quillary [\s\S]*--version[\s\S]*FH_DATA_DIR/, stderr: /^$/ },
    { args: ['--frobnicate'], status: 2, stdout: /^$/, stderr: /^Quillary: unknown option: --frobnicate \(see --help\)\n$/ },
    { args: ['journal.csv'], status: 2, stdout: /^$/, stderr: /^Quillary: unexpected argument: journal\.csv/ },
  ];
  for (const c of cases) {
    const r = spawnSync(binary, c.args, { encoding: 'utf8', env: noDisplay(), timeout: 30000 });
    assert.equal(r.status, c.status, `${c.args}: ${r.stderr}`);
    assert.match(r.stdout, c.stdout, c.args.join(' '));
    assert.match(r.stderr, c.stderr, c.args.join(' '));
  }
});

test('without a display the program ends with 101 and one line on standard error', () => {
  const r = spawnSync(binary, [], { encoding: 'utf8', env: noDisplay(), timeout: 30000 });
  assert.equal(r.status, 101);
  assert.equal(r.signal, null);
  const lines = r.stderr.trimEnd().split('\n');
  assert.equal(lines.length, 1, r.stderr);
  assert.match(lines[0], /^error while building the application: /);
});
