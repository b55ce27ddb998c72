// The program's processes as /proc lists them: the desktop driver's child (the program)
// and everything below it (WebKit's web, network and helper processes), with the CPU each
// has used so far. Shared by the benches that sample what the program costs.
import { readFileSync, readdirSync } from 'node:fs';

/** Every process now: pid, parent, command name and CPU milliseconds used (user + system). */
export function processes() {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const fields = stat.slice(close + 2).split(' ');
      found.push({
        pid: Number(entry),
        comm: stat.slice(stat.indexOf('(') + 1, close),
        ppid: Number(fields[1]),
        cpuMs: ((Number(fields[11]) + Number(fields[12])) / 100) * 1000, // user + system, USER_HZ 100
      });
    } catch {
      // gone already
    }
  }
  return found;
}

/** The program (the driver's child) and everything below it, by pid. */
export function programTree(driverPid) {
  const all = processes();
  const tree = new Map();
  const walk = (pid) => {
    for (const p of all)
      if (p.ppid === pid && !tree.has(p.pid)) {
        tree.set(p.pid, p);
        walk(p.pid);
      }
  };
  walk(driverPid);
  return tree;
}
