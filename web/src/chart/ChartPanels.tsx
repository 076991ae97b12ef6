// The panels under the chart dialog's wheel, drawn from what the core computed for the
// view. Each panel sits under a thin rule with an uppercase heading and ends with its
// Interpret action when it has data lines to send.
import type { ReactNode } from 'react';
import { useI18n } from '../i18n/I18nContext';
import type { StringKey } from '../i18n/strings';
import type { ChartFocus } from './chartFocus';
import { TEXT_STYLE, type Panel } from './chartDialogTypes';
import type { Interpretations } from './chartInterpretations';

const g = (glyph: unknown) => `${String(glyph ?? '')}${TEXT_STYLE}`;

const PANEL_TITLES: Record<string, StringKey> = {
  profection: 'profectionTitle',
  sect: 'sectTitle',
  balance: 'balanceTitle',
  shape: 'shapeTitle',
  points: 'pointsTitle',
  declination: 'declinationTitle',
  zr: 'zrTitle',
  fixedStars: 'fixedStarsTitle',
  asteroids: 'asteroidsTitle',
  midpoints: 'midpointsTitle',
  dignities: 'dignitiesTitle',
  patterns: 'patternsTitle',
  aspectGrid: 'aspectGridTitle',
};
const PATTERN_LABELS: Record<string, StringKey> = {
  'grand-cross': 'patGrandCross',
  'grand-quintile': 'patGrandQuintile',
  't-square': 'patTSquare',
  'thors-hammer': 'patThorsHammer',
  'grand-trine': 'patGrandTrine',
  kite: 'patKite',
  'mystic-rectangle': 'patMysticRectangle',
  cradle: 'patCradle',
  yod: 'patYod',
  stellium: 'patStellium',
};
const SHAPE_LABELS: Record<string, StringKey> = {
  bundle: 'shapeBundle',
  bowl: 'shapeBowl',
  bucket: 'shapeBucket',
  locomotive: 'shapeLocomotive',
  seesaw: 'shapeSeesaw',
  splash: 'shapeSplash',
  splay: 'shapeSplay',
};
const ELEMENTS: StringKey[] = ['elemFire', 'elemEarth', 'elemAir', 'elemWater'];
const ELEMENT_COLOURS = ['var(--alert-red)', 'var(--sage-primary)', 'var(--clay-warm)', 'var(--ink-secondary)'];
const MODALITIES: StringKey[] = ['modCardinal', 'modFixed', 'modMutable'];
const POLARITIES: StringKey[] = ['polPositive', 'polNegative'];
const POINT_NAMES: Record<string, StringKey> = {
  fortune: 'pointFortune',
  northNode: 'pointNorthNode',
  southNode: 'pointSouthNode',
  lilith: 'pointLilith',
};
const DIGNITY_LABELS: Record<string, StringKey> = {
  domicile: 'dignityDomicile',
  exaltation: 'dignityExaltation',
  detriment: 'dignityDetriment',
  fall: 'dignityFall',
};

export interface PanelContext {
  interpretations: Interpretations;
  extras: string[];
  onToggleExtra: (key: string) => void;
  focus: ChartFocus;
  onFocusPattern: (ids: string[]) => void;
  onHarmonic: (n: number) => void;
}

// An Interpret button (disabled, with its busy text, while its own request runs) and the
// answer under it.
export function InterpretAction({
  label,
  busyLabel,
  busy,
  onClick,
  text,
}: {
  label: string;
  busyLabel?: string;
  busy: boolean;
  onClick: () => void;
  text: string | null;
}) {
  const { t } = useI18n();
  return (
    <div className="chart-interpret">
      <button type="button" className="button-secondary chart-interpret-button" disabled={busy} onClick={onClick}>
        {busy ? (busyLabel ?? t('interpreting')) : label}
      </button>
      {text && <p className="chart-interpretation">{text}</p>}
    </div>
  );
}

// The Interpret action of a panel kind, with the shared panel answer when it is this one's.
export function PanelInterpret({ kind, label, ctx }: { kind: string; label?: string; ctx: PanelContext }) {
  const { t } = useI18n();
  const { interpretations: it } = ctx;
  return (
    <InterpretAction
      label={label ?? t('interpretBtn')}
      busy={it.running.has(`panel:${kind}`)}
      onClick={() => it.interpretPanel(kind)}
      text={it.panel?.kind === kind ? it.panel.text : null}
    />
  );
}

export function PanelFrame({ heading, kind, children }: { heading?: ReactNode; kind: string; children: ReactNode }) {
  return (
    <section className={`chart-panel chart-panel-${kind}`} data-panel={kind}>
      {heading !== undefined && <h3 className="chart-panel-heading">{heading}</h3>}
      {children}
    </section>
  );
}

function Bars({
  labels,
  counts,
  total,
  colours,
}: {
  labels: string[];
  counts: number[];
  total: number;
  colours: string[];
}) {
  return (
    <div className="balance-bars">
      {labels.map((label, i) => (
        <div key={label} className="balance-row">
          <span className="balance-label">{label}</span>
          <span className="balance-track">
            <span
              className="balance-fill"
              style={{ width: `${total > 0 ? (100 * counts[i]) / total : 0}%`, background: colours[i] }}
            />
          </span>
          <span className="balance-count">{counts[i]}</span>
        </div>
      ))}
    </div>
  );
}

// Month and year of a releasing period's ends; one formatter per locale (building one is slow).
const periodFormats = new Map<string, Intl.DateTimeFormat>();
function periodText(localeTag: string, start: number, end: number): string {
  let format = periodFormats.get(localeTag);
  if (!format) {
    format = new Intl.DateTimeFormat(localeTag, { month: 'short', year: 'numeric', timeZone: 'UTC' });
    periodFormats.set(localeTag, format);
  }
  return `${format.format(new Date(start))} – ${format.format(new Date(end))}`;
}

interface ReleasingRow {
  signGlyph: string;
  ruler: string;
  rulerGlyph: string;
  startMs: number;
  endMs: number;
  peak: boolean;
  lb: boolean;
}

function PanelBody({ panel, ctx }: { panel: Panel; ctx: PanelContext }): ReactNode {
  const { t, language } = useI18n();
  const period = (start: number, end: number) => periodText(language.localeTag, start, end);
  const p = panel as Panel & Record<string, any>;
  switch (panel.kind) {
    case 'profection': {
      const it = ctx.interpretations;
      return (
        <>
          <div className="chart-row">
            <span>
              {t('profectionAge')} {p.age}
            </span>
            <span>
              {p.house}. {t('profectionHouse')}
            </span>
            <span>{g(p.signGlyph)}</span>
          </div>
          <div className="chart-row">
            <span>
              {t('profectionLord')}: <span className="chart-lord">{p.lordGlyph ? g(p.lordGlyph) : p.timeLord}</span>
            </span>
            {p.lordHouse != null && (
              <span className="chart-row-end">
                {t('profectionNatal')} {p.lordHouse}. {t('profectionHouse')} · {g(p.lordSignGlyph)}
              </span>
            )}
          </div>
          <InterpretAction
            label={t('interpretBtn')}
            busy={it.running.has('profection')}
            onClick={it.interpretProfection}
            text={it.profection}
          />
        </>
      );
    }
    case 'sect':
      return (
        <div className="chart-row">
          <span>{p.diurnal ? t('sectDiurnal') : t('sectNocturnal')}</span>
          <span className="chart-row-end chart-glyph">{g(p.glyph)}</span>
        </div>
      );
    case 'balance':
      return (
        <div className="balance-groups">
          <div>
            <h4>{t('balanceElements')}</h4>
            <Bars labels={ELEMENTS.map((k) => t(k))} counts={p.elements} total={p.total} colours={ELEMENT_COLOURS} />
          </div>
          <div>
            <h4>{t('balanceModalities')}</h4>
            <Bars
              labels={MODALITIES.map((k) => t(k))}
              counts={p.modalities}
              total={p.total}
              colours={['var(--sage-primary)', 'var(--sage-primary)', 'var(--sage-primary)']}
            />
          </div>
          <div>
            <h4>{t('balancePolarity')}</h4>
            <Bars
              labels={POLARITIES.map((k) => t(k))}
              counts={p.polarities}
              total={p.total}
              colours={['var(--clay-warm)', 'var(--clay-warm)']}
            />
          </div>
        </div>
      );
    case 'shape':
      return (
        <div className="chart-row">
          <span>{SHAPE_LABELS[p.shape] ? t(SHAPE_LABELS[p.shape]) : p.shape}</span>
          {p.shape === 'bucket' && p.handleGlyph && (
            <span className="chart-row-end">
              {t('shapeHandle')}: {g(p.handleGlyph)}
            </span>
          )}
        </div>
      );
    case 'points':
    case 'asteroids': {
      const items: any[] = panel.kind === 'points' ? p.points : p.bodies;
      return (
        <>
          <div className="chart-grid two">
            {items.map((x) => (
              <button
                key={x.key}
                type="button"
                className="extra-toggle"
                aria-pressed={ctx.extras.includes(x.key)}
                title={t('extrasToggleHint')}
                onClick={() => ctx.onToggleExtra(x.key)}>
                <span className="chart-glyph">{g(x.glyph)}</span>
                <span className="extra-name">{panel.kind === 'points' ? t(POINT_NAMES[x.key]) : x.key}</span>
                <span className="chart-row-end">
                  {g(x.signGlyph)} {x.degree}°{panel.kind === 'points' ? ` · ${x.house}` : ''}
                  {x.retro && <span className="chart-retro"> ℞</span>}
                </span>
              </button>
            ))}
          </div>
          <p className="chart-panel-note">{t('extrasToggleHint')}</p>
        </>
      );
    }
    case 'declination': {
      const out = (p.bodies as { glyph: string; outOfBounds: boolean }[]).filter((b) => b.outOfBounds);
      return (
        <>
          <div className="chart-grid two">
            {p.bodies.map((b: { key: string; glyph: string; text: string; outOfBounds: boolean }) => (
              <div key={b.key} className="chart-cell">
                <span className="chart-glyph">{g(b.glyph)}</span>
                <span className={b.outOfBounds ? 'chart-oob' : undefined}>{b.text}</span>
              </div>
            ))}
          </div>
          {out.length > 0 && (
            <p className="chart-oob">
              ⚠ {t('declOutOfBounds')}: {out.map((b) => g(b.glyph)).join(' ')}
            </p>
          )}
          {p.aspects.map((a: { aGlyph: string; bGlyph: string; kind: string; orb: string }, i: number) => (
            <div key={i} className="chart-row">
              <span>
                {g(a.aGlyph)} {g(a.bGlyph)} {a.kind === 'parallel' ? t('declParallel') : t('declContraparallel')}
              </span>
              <span className="chart-row-end">{a.orb}°</span>
            </div>
          ))}
        </>
      );
    }
    case 'zr': {
      const row = (label: string, r: ReleasingRow) => (
        <div className="chart-row">
          <span>{label}</span>
          <span>
            {g(r.signGlyph)} <span title={r.ruler}>{g(r.rulerGlyph)}</span>
          </span>
          <span>{period(r.startMs, r.endMs)}</span>
          {r.peak && (
            <span className="zr-badge peak" title={t('zrPeak')}>
              ★ {t('zrPeak')}
            </span>
          )}
          {r.lb && (
            <span className="zr-badge lb" title={t('zrLooseBond')}>
              LB
            </span>
          )}
        </div>
      );
      return (
        <>
          <div className="chart-row">
            <span>
              {t('zrSpirit')} {g(p.spiritSignGlyph)}
            </span>
            <span>
              {t('zrFortune')} {g(p.fortuneSignGlyph)}
            </span>
          </div>
          {row(t('zrL1'), p.l1)}
          {p.l2 && row(t('zrL2'), p.l2)}
        </>
      );
    }
    case 'fixedStars':
      return p.stars.length === 0 ? (
        <p className="chart-panel-note">{t('fixedStarsNone')}</p>
      ) : (
        <>
          {p.stars.map((s: { glyph: string; star: string; orb: string }, i: number) => (
            <div key={i} className="chart-row">
              <span>
                {g(s.glyph)} ☌ {s.star}
              </span>
              <span className="chart-row-end">{s.orb}°</span>
            </div>
          ))}
        </>
      );
    case 'midpoints':
      return (
        <div className="chart-grid three">
          {p.midpoints.map((m: { aGlyph: string; bGlyph: string; signGlyph: string; degree: number }, i: number) => (
            <div key={i} className="chart-cell">
              <span>
                {g(m.aGlyph)}/{g(m.bGlyph)}
              </span>
              <span className="chart-row-end">
                {g(m.signGlyph)} {m.degree}°
              </span>
            </div>
          ))}
        </div>
      );
    case 'synastry':
      return p.aspects.length === 0 ? (
        <p className="chart-panel-note">{t('synastryNoAspects')}</p>
      ) : (
        <div className="chart-grid two">
          {p.aspects.map((a: { a: string; b: string; symbol: string; color: string; orb: string }, i: number) => (
            <div key={i} className="chart-cell">
              <span>
                {a.a} <span style={{ color: a.color }}>{g(a.symbol)}</span> {a.b}
              </span>
              <span className="chart-row-end">{a.orb}°</span>
            </div>
          ))}
        </div>
      );
    case 'dignities':
      return (
        <div className="chart-grid two">
          {p.planets.map((x: { key: string; glyph: string; signGlyph: string; degree: number; dignity: string }) => (
            <div key={x.key} className="chart-cell">
              <span className="chart-glyph">{g(x.glyph)}</span>
              <span>
                {g(x.signGlyph)} {x.degree}°
              </span>
              <span
                className={`dignity-badge ${x.dignity === 'domicile' || x.dignity === 'exaltation' ? 'strong' : 'weak'}`}>
                {t(DIGNITY_LABELS[x.dignity])}
              </span>
            </div>
          ))}
        </div>
      );
    case 'patterns':
      return (
        <div className="pattern-list">
          {p.patterns.map(
            (
              pat: {
                kind: string;
                glyphs: string[];
                ids: string[];
                element: number | null;
                signGlyph: string | null;
                apexGlyph: string | null;
              },
              i: number,
            ) => {
              const focused =
                ctx.focus?.type === 'pattern' &&
                ctx.focus.bodies.length === pat.ids.length &&
                ctx.focus.bodies.every((b, j) => b === pat.ids[j]);
              return (
                <button
                  key={i}
                  type="button"
                  className="pattern-button"
                  aria-pressed={focused}
                  onClick={() => ctx.onFocusPattern(pat.ids)}>
                  <span className="pattern-kind">
                    {PATTERN_LABELS[pat.kind] ? t(PATTERN_LABELS[pat.kind]) : pat.kind}
                  </span>{' '}
                  <span>{pat.glyphs.map(g).join(' ')}</span>
                  {pat.element !== null && <span> {t(ELEMENTS[pat.element])}</span>}
                  {pat.signGlyph && <span> {g(pat.signGlyph)}</span>}
                  {pat.apexGlyph && (
                    <span>
                      {' '}
                      {t('patApex')}: {g(pat.apexGlyph)}
                    </span>
                  )}
                </button>
              );
            },
          )}
        </div>
      );
    case 'aspectGrid': {
      const bodies = p.bodies as { key: string; glyph: string }[];
      return (
        <table className="aspect-grid">
          <tbody>
            {(p.rows as ({ symbol: string; color: string; orb: string } | null)[][]).map((row, r) => (
              <tr key={r}>
                <th scope="row">{g(bodies[r + 1].glyph)}</th>
                {row.map((cell, c) => (
                  <td
                    key={c}
                    title={cell ? `${bodies[r + 1].key} ${cell.symbol} ${bodies[c].key} · ${cell.orb}°` : undefined}
                    style={cell ? { color: cell.color } : undefined}>
                    {cell ? g(cell.symbol) : ''}
                  </td>
                ))}
              </tr>
            ))}
            <tr>
              <td />
              {bodies.slice(0, -1).map((b) => (
                <th key={b.key} scope="col">
                  {g(b.glyph)}
                </th>
              ))}
            </tr>
          </tbody>
        </table>
      );
    }
    default:
      return null;
  }
}

// One analysis panel: heading, body and (with data lines) its Interpret action.
export function AnalysisPanel({ panel, ctx }: { panel: Panel; ctx: PanelContext }) {
  const { t } = useI18n();
  const p = panel as Panel & { nameA?: string; nameB?: string };
  const heading =
    panel.kind === 'synastry' ? `${t('synastryAspects')}: ${p.nameA} × ${p.nameB}` : t(PANEL_TITLES[panel.kind]);
  return (
    <PanelFrame heading={heading} kind={panel.kind}>
      <PanelBody panel={panel} ctx={ctx} />
      {panel.kind !== 'profection' && panel.lines.length > 0 && <PanelInterpret kind={panel.kind} ctx={ctx} />}
    </PanelFrame>
  );
}
