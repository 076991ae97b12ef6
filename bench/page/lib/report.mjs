// The table printed for one practice size.
import { formatBytes, formatMs } from './figures.mjs';

const STEP_LABELS = {
  firstLoad: 'page opened → interactive, fresh process',
  laterLoad: 'page opened → interactive, same process',
  keystroke: 'key press in search → list updated',
  openClient: 'click client → its sessions shown',
  logSession: 'log session → shown in timeline',
  addClient: 'add client → shown in list',
};

function pad(text, width, right = false) {
  const s = String(text);
  return right ? s.padStart(width) : s.padEnd(width);
}

function worstText(step) {
  if (step.completed === 0) return step.failures[0] ?? 'none';
  return step.failures.length ? step.failures[0] : formatMs(step.worstMs);
}

export function formatReport(result, { binary }) {
  const lines = [];
  const { practice, steps, scroll, memory } = result;
  lines.push(`${practice.clients.toLocaleString('en-US')} clients / ${practice.sessions.toLocaleString('en-US')} sessions` +
    ` — ${result.runs} ${result.runs === 1 ? 'try' : 'tries'} per step — ${binary}`);
  const load = result.loadAverage;
  lines.push(`machine load average ${load.atStart.toFixed(1)} at the start, ${load.atEnd.toFixed(1)} at the end (${load.cpus} CPUs)`);
  const header = [pad('step', 42), pad('median', 9, true), pad('worst', 9, true), pad('done', 6, true),
    pad('largest API answer', 36, true), pad('API bytes/try', 14, true)].join(' ');
  lines.push(header);
  lines.push('-'.repeat(header.length));
  for (const [key, label] of Object.entries(STEP_LABELS)) {
    const step = steps[key];
    const largest = step.largestAnswer ? `${formatBytes(step.largestAnswer.bytes)} (${step.largestAnswer.command})` : '–';
    lines.push([pad(label, 42), pad(formatMs(step.medianMs), 9, true), pad(worstText(step), 9, true),
      pad(`${step.completed}/${step.tries}`, 6, true), pad(largest, 36, true), pad(formatBytes(step.medianApiBytesPerTry), 14, true)].join(' '));
  }
  if (steps.keystroke.skipped?.length) lines.push(`  (key presses not timed, the list on screen already fitting: ${steps.keystroke.skipped.map((q) => `"${q}"`).join(', ')})`);
  lines.push(`scrolling the list: frame interval median ${formatMs(scroll.medianFrameMs)}, 95th percentile ${formatMs(scroll.p95FrameMs)}, ` +
    `worst ${formatMs(scroll.worstFrameMs)} (${scroll.frames} frames, ${scroll.gapFrames} with a gap in the list, ${scroll.scrolledPx.toLocaleString('en-US')} px scrolled)` +
    (scroll.errors.length ? ` — ${scroll.errors.join('; ')}` : ''));
  const mem = (m) => `${m.domNodes.toLocaleString('en-US')} DOM elements, JS heap ${formatBytes(m.jsHeapBytes)}, orbisk RSS ${formatBytes(m.orbiskRssBytes)}`;
  lines.push(`after load:         ${mem(memory.afterLoad)}`);
  lines.push(`after interactions: ${mem(memory.atEnd)}`);
  const errors = new Map();
  for (const error of [...result.pageErrors, ...result.consoleErrors]) {
    const line = String(error).split('\n')[0];
    errors.set(line, (errors.get(line) ?? 0) + 1);
  }
  for (const [line, count] of errors) lines.push(`page error${count > 1 ? ` (${count}×)` : ''}: ${line}`);
  return lines.join('\n');
}
