// The chart dialog's Interpret actions: the focused element, the whole chart, the
// profection year and one slot shared by the panels. Each kind has its own busy marker;
// an answer that arrives after its dialog closed, or after its text was reset, is dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../data/api';
import { type ModelFailureTexts, modelSettingsArgs, requireAccessKey, runModelRequest } from '../ai/modelAction';
import { useI18n } from '../i18n/I18nContext';
import type { ChartFocus } from './chartFocus';
import type { ChartRequest } from './chartDialogTypes';

export type InterpretSlot = 'element' | 'synthesis' | 'profection' | `panel:${string}`;

const FAILURES: Record<'element' | 'synthesis' | 'profection' | 'panel', ModelFailureTexts> = {
  element: { logLabel: 'Interpretation error:', prefix: 'interpretationErrorPrefix', fallback: 'networkError' },
  synthesis: { logLabel: 'Synthesis error:', prefix: 'synthesisErrorPrefix', fallback: 'networkError' },
  profection: {
    logLabel: 'Profection interpretation error:',
    prefix: 'interpretationErrorPrefix',
    fallback: 'networkError',
  },
  panel: { logLabel: 'Panel interpretation error:', prefix: 'interpretationErrorPrefix', fallback: 'networkError' },
};

export interface Interpretations {
  element: string | null;
  synthesis: string | null;
  profection: string | null;
  panel: { kind: string; text: string } | null;
  running: ReadonlySet<InterpretSlot>;
  interpretElement: (focus: ChartFocus) => void;
  interpretSynthesis: () => void;
  interpretProfection: () => void;
  interpretPanel: (kind: string) => void;
  clearElement: () => void;
  clearAll: () => void;
}

export function useChartInterpretations(request: ChartRequest): Interpretations {
  const { t, language } = useI18n();
  const [element, setElement] = useState<string | null>(null);
  const [synthesis, setSynthesis] = useState<string | null>(null);
  const [profection, setProfection] = useState<string | null>(null);
  const [panel, setPanel] = useState<{ kind: string; text: string } | null>(null);
  const [running, setRunning] = useState<ReadonlySet<InterpretSlot>>(new Set());
  // Bumped by every reset: an answer asked before it has nowhere to go.
  const generation = useRef({ element: 0, all: 0 });
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  const mark = (slot: InterpretSlot, on: boolean) =>
    setRunning((now) => {
      const next = new Set(now);
      if (on) next.add(slot);
      else next.delete(slot);
      return next;
    });

  const ask = useCallback(
    async (slot: InterpretSlot, failure: ModelFailureTexts, args: object, deliver: (text: string) => void) => {
      if (running.has(slot)) return;
      if (!(await requireAccessKey(t('apiKeyMissing')))) return;
      const asked = { ...generation.current };
      mark(slot, true);
      const answer = await runModelRequest(
        () =>
          call<{ text: string }>('askModel', {
            ...modelSettingsArgs(),
            ...args,
            view: request,
            language: language.code,
          }),
        failure,
        language.code,
      );
      if (!alive.current) return;
      mark(slot, false);
      const stale =
        asked.all !== generation.current.all || (slot === 'element' && asked.element !== generation.current.element);
      if (answer && !stale) deliver(answer.text);
    },
    [running, request, language.code, t],
  );

  const clearElement = useCallback(() => {
    generation.current.element += 1;
    setElement(null);
  }, []);
  const clearAll = useCallback(() => {
    generation.current.all += 1;
    setElement(null);
    setSynthesis(null);
    setProfection(null);
    setPanel(null);
  }, []);

  return {
    element,
    synthesis,
    profection,
    panel,
    running,
    clearElement,
    clearAll,
    interpretElement: (focus) => {
      if (focus === null || focus.type === 'pattern') return;
      void ask('element', FAILURES.element, { kind: 'chartElement', focus }, setElement);
    },
    interpretSynthesis: () => void ask('synthesis', FAILURES.synthesis, { kind: 'chartSynthesis' }, setSynthesis),
    interpretProfection: () => void ask('profection', FAILURES.profection, { kind: 'chartProfection' }, setProfection),
    interpretPanel: (kind) => {
      setPanel(null); // starting any panel request clears the shared slot
      void ask(`panel:${kind}`, FAILURES.panel, { kind: 'chartPanel', panelKind: kind }, (text) =>
        setPanel({ kind, text }),
      );
    },
  };
}
