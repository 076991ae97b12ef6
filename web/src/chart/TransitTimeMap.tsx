// The outer planets over the next 1, 3 or 5 years against the natal points. The core
// scans and draws; this view holds the chosen range and lists the exact hits.
import { useEffect, useRef, useState } from 'react';
import { call } from '../data/api';
import { insertSvg } from '../shared/insertSvg';
import './chart.css';

interface TimeMapHit {
  transitKey: string;
  transitGlyph: string;
  natalKey: string;
  natalGlyph: string;
  t: number;
}

interface TimeMapAnswer {
  svg: string;
  series: { key: string; glyph: string }[];
  hits: TimeMapHit[];
}

interface TransitTimeMapProps {
  clientId: string;
  locale: string;
  labels: { range: string; hits: string; none: string };
}

const RANGES = [1, 3, 5] as const;
const TEXT = '\uFE0E';

export function TransitTimeMap({ clientId, locale, labels }: TransitTimeMapProps) {
  const [years, setYears] = useState<(typeof RANGES)[number]>(3);
  const [answer, setAnswer] = useState<TimeMapAnswer | null>(null);
  const plot = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let cancelled = false;
    call<TimeMapAnswer>('timeMap', { clientId, years })
      .then((r) => {
        if (!cancelled) setAnswer(r);
      })
      .catch((error) => console.error('Error loading the time-map:', error));
    return () => {
      cancelled = true;
    };
  }, [clientId, years]);

  useEffect(() => {
    if (plot.current && answer) insertSvg(plot.current, answer.svg);
  }, [answer]);

  const monthYear = new Intl.DateTimeFormat(locale, { month: 'short', year: 'numeric', timeZone: 'UTC' });

  return (
    <div className="time-map">
      <div className="time-map-range" role="group" aria-label={labels.range}>
        <span>{labels.range}</span>
        {RANGES.map((y) => (
          <button key={y} type="button" aria-pressed={years === y} onClick={() => setYears(y)}>{`${y}y`}</button>
        ))}
      </div>
      <div ref={plot} className="time-map-plot" />
      {answer && (
        <>
          <div className="time-map-legend">
            {answer.series.map((s) => (
              <span key={s.key} className={`tm-${s.key}`}>
                <span className="time-map-legend-line" />
                {s.glyph + TEXT} {s.key}
              </span>
            ))}
          </div>
          <div className="time-map-hits">
            <h4>{labels.hits}</h4>
            {answer.hits.length === 0 ? (
              <p className="chart-preview-note">{labels.none}</p>
            ) : (
              <ul className="time-map-hit-list">
                {answer.hits.map((h, i) => (
                  <li key={i}>
                    <span className={`tm-${h.transitKey}`}>{h.transitGlyph + TEXT}</span> ☌ {h.natalGlyph + TEXT}{' '}
                    {monthYear.format(new Date(h.t))}
                  </li>
                ))}
              </ul>
            )}
          </div>
        </>
      )}
    </div>
  );
}
