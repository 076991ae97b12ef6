// A small command-line reader: `--name value` and bare `--flag`, checked against the names
// a program accepts so a typo fails loudly instead of being ignored.
export function parseArgs(argv, { values = [], flags = [] }) {
  const out = {};
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const name = arg.replace(/^--/, '');
    if (flags.includes(name)) out[name] = true;
    else if (values.includes(name)) {
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      out[name] = argv[++i];
    } else throw new Error(`unknown option ${arg}`);
  }
  return out;
}

export function positiveInteger(text, what) {
  const n = Number(text);
  if (!Number.isInteger(n) || n <= 0) throw new Error(`${what} must be a positive whole number, not ${text}`);
  return n;
}
