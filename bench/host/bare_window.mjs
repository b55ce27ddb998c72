// How the host benches start the program, and the bare WebKitGTK window (WebKit's own
// MiniBrowser) they measure beside it in the same run, drawing the way the program draws.
import { existsSync, readdirSync } from 'node:fs';

export const bareBinary = process.env.BARE_BINARY || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// The program as a user starts it: the harness switches WebKit's compositing off for the
// tests; the program decides for itself (off where the machine has no GPU render node).
// COMPOSITING=off starts it as the desktop tests do.
export const programEnv = process.env.COMPOSITING === 'off' ? {} : { WEBKIT_DISABLE_COMPOSITING_MODE: undefined };

const gpu = existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
/** Whether the bare window composites: as the program would on this machine. */
export const bareComposited = process.env.COMPOSITING !== 'off' && gpu;
export const bareEnv = bareComposited ? programEnv : { WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
