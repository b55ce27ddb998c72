// Start-up paths of the program that need no window.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { runWithoutWebKit, startXvfb } from './harness.mjs';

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

test('without the WebKitGTK runtime the program names the package to install and ends with 101', async (t) => {
  const bare = await runWithoutWebKit(binary);
  if (!bare) return t.skip('no private mount namespace on this machine');
  // No display: the message goes to standard error only.
  assert.equal(bare.status, 101, bare.stderr);
  assert.equal(bare.signal, null);
  const lines = bare.stderr.trimEnd().split('\n');
  assert.equal(lines.length, 1, bare.stderr);
  assert.match(lines[0], /^Could not find the WebKitGTK runtime\. .*install the Debian package libwebkit2gtk-4\.1-0 /);

  // On a desktop the user is shown the same text in a box titled "Error"; the
  // program's window never opens, and closing the box ends the program.
  const x = await startXvfb();
  t.after(() => x.stop());
  const shown = await runWithoutWebKit(binary, { display: x.display, windowTitle: 'Quillary' });
  assert.deepEqual(shown.windowsSeen, ['Error']);
  assert.equal(shown.status, 101, shown.stderr);
  assert.match(shown.stderr, /libwebkit2gtk-4\.1-0/);
});
