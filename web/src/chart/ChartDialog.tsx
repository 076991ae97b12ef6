// The chart dialog: one view's wheel and its panels. Toggled extras and the harmonic
// number are asked of the core again; the focus, the toggles and the answers reset
// whenever the view changes.
import { useCallback, useMemo, useRef, useState } from 'react';
import { call } from '../data/api';
import { savePreparedFile, type PreparedFile } from '../data/native';
import { useI18n } from '../i18n/I18nContext';
import { Modal } from '../ui/Modal';
import { ChartWheel } from './ChartWheel';
import { AnalysisPanel, InterpretAction, PanelFrame, PanelInterpret, type PanelContext } from './ChartPanels';
import type { ChartFocus } from './chartFocus';
import type { ChartDialogAnswer, ChartRequest } from './chartDialogTypes';
import { useChartInterpretations } from './chartInterpretations';
import { fetchChartDialog } from './fetchChartDialog';
import { focusSummary } from './focusSummary';
import './chartDialog.css';

// Panels drawn above the focused-element interpretation; the rest follow it.
const BEFORE_FOCUS = new Set(['harmonic', 'synthesis', 'biwheel']);

interface Props {
  request: ChartRequest;
  initial: ChartDialogAnswer;
  onClose: () => void;
}

export function ChartDialog({ request: opened, initial, onClose }: Props) {
  const { t, language } = useI18n();
  const [request, setRequest] = useState(opened);
  const [answer, setAnswer] = useState(initial);
  const [extras, setExtras] = useState<string[]>([]);
  const [focus, setFocus] = useState<ChartFocus>(null);
  const [enlarged, setEnlarged] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const interpretations = useChartInterpretations(request);
  const latest = useRef(0);

  const reload = useCallback(async (next: ChartRequest, nextExtras: string[]) => {
    const mine = ++latest.current;
    try {
      const fresh = await fetchChartDialog(next, nextExtras);
      if (mine === latest.current) {
        setAnswer(fresh);
        setProblem(null);
      }
    } catch (error) {
      if (mine === latest.current) setProblem(error instanceof Error ? error.message : String(error));
    }
  }, []);

  const changeFocus = (next: ChartFocus) => {
    setFocus(next);
    interpretations.clearElement();
  };

  const toggleExtra = (key: string) => {
    const next = extras.includes(key) ? extras.filter((k) => k !== key) : [...extras, key];
    setExtras(next);
    void reload(request, next);
  };

  // A new harmonic number is a new view.
  const setHarmonic = (n: number) => {
    const clamped = Math.max(1, Math.min(32, n));
    const next = { ...request, n: clamped };
    setRequest(next);
    setExtras([]);
    setFocus(null);
    interpretations.clearAll();
    void reload(next, []);
  };

  const exportPdf = async () => {
    setExporting(true);
    try {
      const file = await call<PreparedFile>('exportChartReport', { ...request, language: language.code });
      await savePreparedFile(file);
    } catch (error) {
      console.error('PDF export failed:', error);
      window.alert(error instanceof Error ? error.message : String(error));
    } finally {
      setExporting(false);
    }
  };

  const ctx: PanelContext = {
    interpretations,
    extras,
    focus,
    onToggleExtra: toggleExtra,
    onFocusPattern: (ids) => {
      interpretations.clearElement();
      setFocus((now) =>
        now?.type === 'pattern' && now.bodies.length === ids.length && now.bodies.every((b, i) => b === ids[i])
          ? null
          : { type: 'pattern', bodies: ids },
      );
    },
    onHarmonic: setHarmonic,
  };

  const summary = useMemo(() => focusSummary(focus, answer), [focus, answer]);
  const before = answer.panels.filter((p) => BEFORE_FOCUS.has(p.kind));
  const after = answer.panels.filter((p) => !BEFORE_FOCUS.has(p.kind));
  const it = interpretations;

  return (
    <Modal
      id="chart"
      title={<span className="chart-dialog-title">{answer.view.title}</span>}
      width={672}
      enlargeable
      closeLabel={t('dismiss')}
      onClose={onClose}
      onEnlargedChange={setEnlarged}
      onEscape={() => {
        if (focus === null) return false;
        changeFocus(null);
        return true;
      }}
      headerActions={
        <button type="button" className="button-secondary" disabled={exporting} onClick={() => void exportPdf()}>
          {exporting ? t('pdfExporting') : t('pdfExport')}
        </button>
      }>
      <div className="chart-dialog">
        {problem && (
          <p className="chart-load-problem" role="alert">
            {problem}
          </p>
        )}
        {answer.houseNote && (
          <p className="chart-house-note" role="note">
            {answer.houseNote}
          </p>
        )}
        <ChartWheel
          svg={answer.wheel.svg}
          title={answer.view.title}
          data={answer.wheel}
          enlarged={enlarged}
          hint={t('chartFocusHint')}
          focus={focus}
          onFocusChange={changeFocus}
        />
        {before.map((panel) => {
          if (panel.kind === 'harmonic') {
            const n = Number(panel.n);
            return (
              <PanelFrame key="harmonic" kind="harmonic">
                <div className="harmonic-controls">
                  <span>{t('harmonicLabel')}</span>
                  <button
                    type="button"
                    className="button-secondary"
                    aria-label={`${t('harmonicLabel')} ${n - 1}`}
                    disabled={n <= 1}
                    onClick={() => setHarmonic(n - 1)}>
                    −
                  </button>
                  <strong>{n}</strong>
                  <button
                    type="button"
                    className="button-secondary"
                    aria-label={`${t('harmonicLabel')} ${n + 1}`}
                    disabled={n >= 32}
                    onClick={() => setHarmonic(n + 1)}>
                    +
                  </button>
                  <span className="harmonic-separator" aria-hidden="true" />
                  {[5, 7, 9].map((h) => (
                    <button
                      key={h}
                      type="button"
                      className="button-secondary"
                      aria-pressed={n === h}
                      onClick={() => setHarmonic(h)}>
                      H{h}
                    </button>
                  ))}
                </div>
              </PanelFrame>
            );
          }
          if (panel.kind === 'synthesis') {
            return (
              <PanelFrame key="synthesis" kind="synthesis">
                <InterpretAction
                  label={t('synthesizeBtn')}
                  busyLabel={t('synthesizing')}
                  busy={it.running.has('synthesis')}
                  onClick={it.interpretSynthesis}
                  text={it.synthesis}
                />
              </PanelFrame>
            );
          }
          return (
            <PanelFrame key={panel.kind} kind={panel.kind}>
              <PanelInterpret kind="biwheel" label={`${t('interpretBtn')} · ${panel.title}`} ctx={ctx} />
            </PanelFrame>
          );
        })}
        {summary && (
          <PanelFrame kind="element">
            <InterpretAction
              label={`${t('interpretBtn')} · ${summary}`}
              busy={it.running.has('element')}
              onClick={() => it.interpretElement(focus)}
              text={it.element}
            />
          </PanelFrame>
        )}
        {after.map((panel) => (
          <AnalysisPanel key={panel.kind} panel={panel} ctx={ctx} />
        ))}
      </div>
    </Modal>
  );
}
