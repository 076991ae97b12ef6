// The client card's chart block, under the packages and the history: a small natal wheel,
// the transit time-map behind a toggle, and "Draw Birth Chart" opening the chart dialog
// with its panels.
import { useEffect, useId, useState } from 'react';
import { ApiError, call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { useVersions } from '../data/dataContext';
import { ChartWheel } from './ChartWheel';
import { useChartViewer } from './ChartViewer';
import type { ChartFocus } from './chartFocus';
import { TransitTimeMap } from './TransitTimeMap';
import type { WheelTableSource } from './WheelTable';

interface WheelAnswer extends WheelTableSource {
  title: string;
  svg: string;
}

// One wheel fetched for this client under an id prefix unique to its place on the page.
function useNatalWheel(clientId: string, size: number) {
  // React's ids carry colons (or guillemets); element ids in the drawing keep letters and digits.
  const idPrefix = `cw${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
  const { clients: clientsVersion } = useVersions();
  const [answer, setAnswer] = useState<WheelAnswer | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  useEffect(() => {
    let cancelled = false;
    const ask = () => call<WheelAnswer>('chartWheel', { kind: 'natal', clientId, idPrefix, size });
    // A place without coordinates is looked up once, as the Charts menu does, before the
    // card says "Resolve Client Locations".
    ask()
      .catch(async (error) => {
        if (cancelled || !(error instanceof ApiError) || error.code !== 'missing_coordinates') throw error;
        await call('ensureClientCoordinates', { id: clientId }).catch(() => undefined);
        return ask();
      })
      .then((r) => {
        if (!cancelled) {
          setAnswer(r);
          setProblem(null);
        }
      })
      .catch((error) => {
        if (cancelled) return;
        setAnswer(null);
        setProblem(error instanceof ApiError ? error.message : String(error));
      });
    return () => {
      cancelled = true;
    };
  }, [clientId, clientsVersion, idPrefix, size]);
  return { answer, problem };
}

function FocusableWheel({ answer }: { answer: WheelAnswer }) {
  const { t } = useI18n();
  const [focus, setFocus] = useState<ChartFocus>(null);
  return (
    <ChartWheel
      svg={answer.svg}
      title={answer.title}
      data={answer}
      hint={t('chartFocusHint')}
      focus={focus}
      onFocusChange={setFocus}
    />
  );
}

export function ChartPreview({ clientId }: { clientId: string }) {
  const { t, language } = useI18n();
  const { answer, problem } = useNatalWheel(clientId, 620);
  const viewer = useChartViewer();
  const [timeMapShown, setTimeMapShown] = useState(false);
  return (
    <section className="chart-preview">
      <div className="chart-preview-head">
        <h3 className="chart-preview-title">{t('chartTitle')}</h3>
        <div>
          <button
            type="button"
            className="button-secondary"
            disabled={!answer}
            onClick={() => void viewer.openChart({ kind: 'natal', clientId })}>
            {t('drawChart')}
          </button>{' '}
          <button
            type="button"
            className="button-secondary"
            disabled={!answer}
            aria-expanded={timeMapShown}
            onClick={() => setTimeMapShown((s) => !s)}>
            {t('timeMapBtn')}
          </button>
        </div>
      </div>
      {answer ? <FocusableWheel answer={answer} /> : problem && <p className="chart-preview-note">{problem}</p>}
      {answer && timeMapShown && (
        <TransitTimeMap
          clientId={clientId}
          locale={language.localeTag}
          labels={{ range: t('timeMapYears'), hits: t('timeMapHits'), none: t('timeMapNone') }}
        />
      )}
    </section>
  );
}
