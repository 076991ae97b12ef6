// "Revenue Analytics": the monthly chart per currency (drawn by the core), the year's
// figure per currency and the "Practice Health" block against the monthly target as it
// stands in the settings.
import { useEffect, useRef, useState } from 'react';
import './revenue.css';
import { call } from '../data/api';
import { type ModelFailureTexts, modelSettingsArgs, runModelRequest } from '../ai/modelAction';
import { useI18n } from '../i18n/I18nContext';
import { useSettingsDraft } from '../settings/settingsContext';
import { SparkleIcon } from '../ui/icons';
import { Modal } from '../ui/Modal';
import { useVersions, useWrite } from '../data/dataContext';

interface MonthEntry {
  label: string;
  total: number;
  byCurrency: { currency: string; amount: number; text: string }[];
}
interface Health {
  currency: string;
  target: number;
  monthRevenue: number;
  pct: number;
  remaining: number;
  sessionsToGoal: number;
  dormantCount: number;
  dormantAtRisk: number;
  text: { monthRevenue: string; target: string; pct: string; remaining: string; dormantAtRisk: string };
}
interface Analytics {
  year: number;
  series: { currencies: string[]; data: MonthEntry[] };
  chartSvg: string;
  totals: { currency: string; colour: string; text: string }[];
  health: Health;
}

const COACH_FAILURE: ModelFailureTexts = {
  logLabel: 'Coaching error:',
  prefix: 'errorPrefix',
  fallback: 'networkError',
};

export function RevenueModal({ onClose }: { onClose: () => void }) {
  const { t, language } = useI18n();
  const settings = useSettingsDraft();
  const { sessions, packages, clients } = useVersions();
  const write = useWrite();
  const [data, setData] = useState<Analytics | null>(null);
  const [failure, setFailure] = useState('');
  const [hover, setHover] = useState<number | null>(null);
  const [coaching, setCoaching] = useState<string | null>(null);
  const [coachBusy, setCoachBusy] = useState(false);
  const chartRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let cancelled = false;
    call<Analytics>('revenueAnalytics', {
      language: language.code,
      targetAmount: settings.targetAmount,
      targetCurrency: settings.targetCurrency,
    }).then(
      (r) => {
        if (!cancelled) {
          setData(r);
          setFailure('');
        }
      },
      (error) => {
        if (!cancelled) setFailure(error instanceof Error ? error.message : String(error));
      },
    );
    return () => {
      cancelled = true;
    };
  }, [language.code, settings.targetAmount, settings.targetCurrency, sessions, packages, clients]);

  // The hovered month keeps full strength; the others' bars fade.
  useEffect(() => {
    chartRef.current?.querySelectorAll<SVGGElement>('.revenue-bars').forEach((g) => {
      g.style.opacity = hover === null || g.dataset.month === String(hover) ? '1' : '0.4';
    });
  }, [hover, data]);

  const coach = async () => {
    setCoachBusy(true);
    const answer = await runModelRequest(
      () =>
        write<{ text: string }>('askModel', {
          ...modelSettingsArgs(),
          kind: 'coaching',
          language: language.code,
          targetAmount: settings.targetAmount,
          targetCurrency: settings.targetCurrency,
        }),
      COACH_FAILURE,
      language.code,
    );
    setCoachBusy(false);
    if (answer) setCoaching(answer.text);
  };

  const h = data?.health;
  const month = hover !== null ? data?.series.data[hover] : undefined;
  const fill = h ? Math.min(100, h.pct) : 0;
  return (
    <Modal
      id="revenue"
      width={768}
      enlargeable
      closeLabel={t('dismiss')}
      onClose={onClose}
      title={t('revenueModalTitle')}
      subtitle={`${t('revenueMonthly')} · ${data?.year ?? ''}`}>
      {failure && (
        <p className="calendar-failure" role="alert">
          {t('revenueLoadFailed', { reason: failure })}
        </p>
      )}
      {data && (
        <>
          {data.chartSvg ? (
            <div
              className="revenue-chart"
              ref={chartRef}
              role="img"
              aria-label={t('revenueTotalSeries')}
              onMouseOver={(event) => {
                const m = (event.target as Element).closest('[data-month]')?.getAttribute('data-month');
                if (m != null) setHover(Number(m));
              }}
              onMouseLeave={() => setHover(null)}>
              <div dangerouslySetInnerHTML={{ __html: data.chartSvg }} />
              {month && month.total > 0 && hover !== null && (
                <div
                  className="revenue-tooltip"
                  style={{ left: `${((48 + (656 / 12) * (hover + 0.5)) / 720) * 100}%` }}>
                  <strong>{month.label}</strong>
                  {month.byCurrency.map(
                    (c, k) =>
                      c.amount > 0 && (
                        <div key={c.currency}>
                          <span className="revenue-swatch" style={{ background: data.totals[k]?.colour }} /> {c.text}
                        </div>
                      ),
                  )}
                </div>
              )}
              <div className="revenue-legend">
                {data.totals.map((c) => (
                  <span key={c.currency}>
                    <span className="revenue-swatch" style={{ background: c.colour }} /> {c.currency}
                  </span>
                ))}
              </div>
            </div>
          ) : (
            <p className="revenue-empty">{t('revenueEmpty')}</p>
          )}
          {data.totals.length > 0 && (
            <div className="revenue-totals">
              {data.totals.map((c) => (
                <div key={c.currency} className="revenue-total" data-currency={c.currency}>
                  <span className="revenue-total-figure serif">{c.text}</span>
                  <span className="revenue-total-caption">{t('annualRevenue')}</span>
                </div>
              ))}
            </div>
          )}
          {h && (
            <section className="practice-health">
              <h3 className="serif">
                <SparkleIcon size={14} /> {t('practiceHealthTitle')}
              </h3>
              {h.target > 0 ? (
                <>
                  <div className="health-month">
                    <span>{t('phThisMonth')}</span>
                    <span className="health-figure" data-testid="health-figure">
                      {h.currency}
                      {h.text.monthRevenue}{' '}
                      <small>
                        / {h.currency}
                        {h.text.target} ({h.text.pct}%)
                      </small>
                    </span>
                  </div>
                  <div className="health-bar">
                    <div style={{ width: `${fill}%`, background: fill >= 100 ? '#52A370' : 'var(--clay-warm)' }} />
                  </div>
                  <p className="health-line">
                    {h.remaining > 0
                      ? t('phToGoal', { amount: `${h.currency}${h.text.remaining}`, n: h.sessionsToGoal })
                      : t('phGoalReached')}
                  </p>
                </>
              ) : (
                <p className="health-line">{t('phSetTarget')}</p>
              )}
              <p className="health-line">
                {h.dormantCount > 0 ? (
                  <DormantLine n={h.dormantCount} amount={`${h.currency}${h.text.dormantAtRisk}`} />
                ) : (
                  t('phNoDormant')
                )}
              </p>
              {(h.target > 0 || h.dormantCount > 0) && (
                <button type="button" className="button-secondary" disabled={coachBusy} onClick={() => void coach()}>
                  {coachBusy ? t('interpreting') : t('coachingBtn')}
                </button>
              )}
              {coaching && <div className="brief-text health-coaching">{coaching}</div>}
            </section>
          )}
        </>
      )}
    </Modal>
  );
}

// The dormant line with the count in bold ink and the amount in bold red.
function DormantLine({ n, amount }: { n: number; amount: string }) {
  const { t } = useI18n();
  const text = t('phDormant', { n: '\u0000n\u0000', amount: '\u0000amount\u0000' });
  return (
    <>
      {text.split('\u0000').map((part, i) =>
        part === 'n' && i % 2 === 1 ? (
          <strong key={i}>{n}</strong>
        ) : part === 'amount' && i % 2 === 1 ? (
          <strong key={i} className="health-risk">
            {amount}
          </strong>
        ) : (
          part
        ),
      )}
    </>
  );
}
