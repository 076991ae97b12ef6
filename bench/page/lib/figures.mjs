// Median, worst and percentiles of the tries, and how figures are written.
export function percentile(values, p) {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1));
  return sorted[rank];
}

export const median = (values) => {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// Tries are { ms } when they completed, { error } when not; a failed try makes the worst
// case that failure.
export function summarizeTries(tries) {
  const times = tries.filter((t) => typeof t.ms === 'number').map((t) => t.ms);
  const failed = tries.filter((t) => t.error);
  return {
    tries: tries.length,
    completed: times.length,
    medianMs: median(times),
    worstMs: times.length ? Math.max(...times) : null,
    failures: failed.map((t) => t.error),
  };
}

export function formatMs(ms) {
  if (ms === null || ms === undefined) return '–';
  return ms >= 10_000 ? `${(ms / 1000).toFixed(1)} s` : `${Math.round(ms)} ms`;
}

export function formatBytes(bytes) {
  if (bytes === null || bytes === undefined) return '–';
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} kB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
