// The interactive wheel: the core's drawing with a focus the caller holds. A click on a
// body or an aspect line proposes it, a click elsewhere or Escape clears; the view dims
// everything the focus leaves out.
import { useLayoutEffect, useRef, type KeyboardEvent, type MouseEvent } from 'react';
import { aspectDimmed, bodyDimmed, nextFocus, type ChartFocus } from './chartFocus';
import { insertSvg } from '../shared/insertSvg';
import { WheelTable, type WheelTableSource } from './WheelTable';
import './chart.css';

const DEFAULT_HINT = 'Tip: tap a planet or an aspect line to focus it. Tap empty space to reset.';

interface ChartWheelProps {
  svg: string;
  title: string;
  data: WheelTableSource;
  enlarged?: boolean;
  hint?: string;
  focus: ChartFocus;
  onFocusChange: (focus: ChartFocus) => void;
}

export function focusCaption(hint: string, focused: boolean): string {
  if (!focused) return hint;
  const stop = hint.indexOf('.');
  return `${stop >= 0 ? hint.slice(0, stop) : hint} · Esc / tap empty space to reset.`;
}

export function ChartWheel({
  svg,
  title,
  data,
  enlarged = false,
  hint = DEFAULT_HINT,
  focus,
  onFocusChange,
}: ChartWheelProps) {
  const drawing = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    if (drawing.current) insertSvg(drawing.current, svg);
  }, [svg]);

  useLayoutEffect(() => {
    const root = drawing.current;
    if (!root) return;
    root.querySelectorAll<SVGElement>('.cw-body').forEach((el) => {
      el.classList.toggle('cw-dim', bodyDimmed(focus, el.getAttribute('data-body') ?? ''));
    });
    root.querySelectorAll<SVGElement>('.cw-asp').forEach((el) => {
      el.classList.toggle(
        'cw-dim',
        aspectDimmed(focus, el.getAttribute('data-a') ?? '', el.getAttribute('data-b') ?? ''),
      );
    });
  }, [svg, focus]);

  const propose = (proposal: ChartFocus) => onFocusChange(nextFocus(focus, proposal));

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const target = event.target as Element;
    const body = target.closest('.cw-body');
    if (body) return propose({ type: 'body', id: body.getAttribute('data-body') ?? '' });
    const asp = target.closest('.cw-asp');
    if (asp) return propose({ type: 'asp', a: asp.getAttribute('data-a') ?? '', b: asp.getAttribute('data-b') ?? '' });
    onFocusChange(null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      // With a focus Escape only clears it; without one it reaches the dialog around.
      if (focus !== null) event.stopPropagation();
      onFocusChange(null);
      return;
    }
    if (event.key !== 'Enter' && event.key !== ' ') return;
    const body = (event.target as Element).closest?.('.cw-body');
    if (!body) return;
    event.preventDefault();
    propose({ type: 'body', id: body.getAttribute('data-body') ?? '' });
  };

  return (
    <figure className={`chart-wheel${enlarged ? ' enlarged' : ''}`}>
      {/* The drawing carries its own role, name and keyboard stops; clicks land on its parts. */}
      <div ref={drawing} className="chart-wheel-drawing" onClick={onClick} onKeyDown={onKeyDown} />
      <figcaption className="chart-wheel-caption">{focusCaption(hint, focus !== null)}</figcaption>
      <WheelTable title={title} data={data} />
    </figure>
  );
}
