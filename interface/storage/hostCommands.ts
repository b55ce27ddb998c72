// The desktop host's commands that the page calls, by their exact names: the one list
// `invokeHost` accepts a name from. The host's command table holds exactly these
// commands, and a host test reads this list to check it.
export const HOST_COMMANDS = [
  'local_dir',
  'local_read',
  'local_list',
  'local_write',
  'local_patch',
  'local_remove',
  'local_remove_dir',
  'local_open_dir',
  'http_fetch',
  'secret_get',
  'secret_set',
  'secret_delete',
] as const;

export type HostCommand = (typeof HOST_COMMANDS)[number];
