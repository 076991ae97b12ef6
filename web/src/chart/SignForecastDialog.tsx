// The dashboard's monthly sign forecast: a whole-sign chart for a sign, month and year.
// The last chart and the choices stay for the next opening; the focus is the dialog's own.
import { useState } from 'react';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { SparkleIcon } from '../ui/icons';
import { Modal } from '../ui/Modal';
import { ChartWheel } from './ChartWheel';
import type { ChartFocus } from './chartFocus';
import { signGlyph, SIGN_COUNT } from '../shared/fixedTexts';
import { TEXT_STYLE, type Panel, type WheelAnswer } from './chartDialogTypes';
import { AnalysisPanel, type PanelContext } from './ChartPanels';
import { useChartInterpretations } from './chartInterpretations';

export interface SignForecastState {
  sign: number;
  month: number; // 1..12
  year: number;
  built: { wheel: WheelAnswer; patterns: Panel | null } | null;
}

export function initialSignForecast(now = new Date()): SignForecastState {
  return { sign: 0, month: now.getMonth() + 1, year: now.getFullYear(), built: null };
}

interface Props {
  state: SignForecastState;
  onChange: (state: SignForecastState) => void;
  onClose: () => void;
}

export function SignForecastDialog({ state, onChange, onClose }: Props) {
  const { t, language } = useI18n();
  const [focus, setFocus] = useState<ChartFocus>(null);
  const [enlarged, setEnlarged] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [yearText, setYearText] = useState(String(state.year));
  // The patterns list has no Interpret action here; the hook only satisfies the panel's context.
  const interpretations = useChartInterpretations({ kind: 'natal', clientId: '' });
  const signName = (i: number) => language.signs[i] ?? '';
  const title = `${signGlyph(state.sign)}${TEXT_STYLE} ${signName(state.sign)} · ${language.months[state.month - 1] ?? ''} ${state.year}`;

  const create = async () => {
    try {
      const built = await call<{ wheel: WheelAnswer; patterns: Panel | null }>('signForecastDialog', {
        sign: state.sign,
        month: state.month,
        year: state.year,
        title,
        size: 620,
        idPrefix: 'sf',
      });
      onChange({ ...state, built });
      setFocus(null);
      setProblem(null);
    } catch (error) {
      setProblem(error instanceof Error ? error.message : String(error));
    }
  };

  const ctx: PanelContext = {
    interpretations,
    extras: [],
    focus,
    onToggleExtra: () => undefined,
    onHarmonic: () => undefined,
    onFocusPattern: (ids) =>
      setFocus((now) =>
        now?.type === 'pattern' && now.bodies.join() === ids.join() ? null : { type: 'pattern', bodies: ids },
      ),
  };

  return (
    <Modal
      id="signForecast"
      title={
        <>
          <SparkleIcon /> {t('signForecastTitle')}
        </>
      }
      width={672}
      enlargeable
      closeLabel={t('dismiss')}
      onClose={onClose}
      onEnlargedChange={setEnlarged}
      onEscape={() => {
        if (focus === null) return false;
        setFocus(null);
        return true;
      }}>
      <div className="sign-forecast">
        <div className="sign-forecast-controls">
          <label>
            {t('signForecastSign')}
            <select value={state.sign} onChange={(e) => onChange({ ...state, sign: Number(e.target.value) })}>
              {Array.from({ length: SIGN_COUNT }, (_, i) => (
                <option key={i} value={i}>
                  {signGlyph(i)}
                  {TEXT_STYLE} {signName(i)}
                </option>
              ))}
            </select>
          </label>
          <label>
            {t('signForecastMonth')}
            <select value={state.month} onChange={(e) => onChange({ ...state, month: Number(e.target.value) })}>
              {language.months.map((name, i) => (
                <option key={i} value={i + 1}>
                  {name}
                </option>
              ))}
            </select>
          </label>
          <label>
            {t('signForecastYear')}
            <input
              type="number"
              value={yearText}
              onChange={(e) => {
                setYearText(e.target.value);
                const year = Number.parseInt(e.target.value, 10);
                if (Number.isFinite(year)) onChange({ ...state, year });
              }}
            />
          </label>
          <button type="button" className="button-primary" onClick={() => void create()}>
            {t('signForecastGenerate')}
          </button>
        </div>
        <p className="chart-panel-note">{t('signForecastDisclaimer')}</p>
        {problem && (
          <p className="chart-load-problem" role="alert">
            {problem}
          </p>
        )}
        {state.built && (
          <>
            <ChartWheel
              svg={state.built.wheel.svg}
              title={state.built.wheel.title}
              enlarged={enlarged}
              hint={t('chartFocusHint')}
              focus={focus}
              onFocusChange={setFocus}
              data={state.built.wheel}
            />
            {state.built.patterns && <AnalysisPanel panel={{ ...state.built.patterns, lines: [] }} ctx={ctx} />}
          </>
        )}
      </div>
    </Modal>
  );
}
