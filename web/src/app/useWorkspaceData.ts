// The page's small share of the practice: the summary (the dashboard's figures and the
// status counts) and one version counter per area. The core keeps the data; each view
// asks for its own small answer and asks again when a counter it watches moves on, unless
// the write that moved it brought the view's answer along (writeAnswers.ts).
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError, call } from '../data/api';
import { formCurrency } from '../sessions/sessionFormState';
import { INITIAL_VERSIONS, type Versions, type Write } from '../data/dataContext';
import { clientsChanged, nextListAnswer } from '../data/listAnswered';
import { useWriteAnswer, viewQuestions } from '../data/writeAnswers';
import { EMPTY_SUMMARY, type Changed, type WorkspaceSummary } from '../data/types';

const EVERYTHING: Changed = { clients: true, sessions: true, packages: true, alerts: true };

// How long leaving a card may wait for figures still on their way.
const SUMMARY_WAIT_MS = 1000;

export function useWorkspaceData() {
  const [summary, setSummary] = useState<WorkspaceSummary>(EMPTY_SUMMARY);
  const [versions, setVersions] = useState<Versions>(INITIAL_VERSIONS);
  const [loadFailure, setLoadFailure] = useState<string | null>(null);
  const latestSummary = useRef(0);
  const summaryCurrency = useRef<string | null>(null);
  const summaryOnItsWay = useRef<Promise<void> | null>(null);

  const refreshSummary = useCallback(() => {
    const request = ++latestSummary.current;
    const currency = formCurrency();
    const answered = call<WorkspaceSummary>('workspaceSummary', { formCurrency: currency }).then(
      (fresh) => {
        if (request !== latestSummary.current) return; // a newer question is under way
        summaryCurrency.current = currency;
        setSummary({ ...EMPTY_SUMMARY, ...fresh });
        setLoadFailure(null);
      },
      (error) => {
        console.error('Error loading the summary:', error);
        if (request === latestSummary.current) setLoadFailure(error instanceof Error ? error.message : String(error));
      },
    );
    summaryOnItsWay.current = answered;
    void answered.then(() => {
      if (summaryOnItsWay.current === answered) summaryOnItsWay.current = null;
    });
  }, []);

  useEffect(refreshSummary, [refreshSummary]);

  const summaryTaken = useWriteAnswer<WorkspaceSummary>(
    'workspaceSummary',
    () => ({ formCurrency: formCurrency() }),
    (fresh) => {
      ++latestSummary.current; // an older question's answer is dropped
      summaryOnItsWay.current = null;
      summaryCurrency.current = formCurrency();
      setSummary({ ...EMPTY_SUMMARY, ...fresh });
      setLoadFailure(null);
    },
  );

  // The counters move on at once, so each view asks for its part while the summary is
  // still being counted.
  const applyChanges = useCallback(
    (changed: Changed | undefined) => {
      if (!changed) return;
      if ((changed.clients || changed.sessions || changed.packages) && !summaryTaken()) refreshSummary();
      setVersions((current) => ({
        clients: current.clients + (changed.clients ? 1 : 0),
        sessions: current.sessions + (changed.sessions ? 1 : 0),
        packages: current.packages + (changed.packages ? 1 : 0),
        alerts: current.alerts + (changed.alerts ? 1 : 0),
      }));
    },
    [refreshSummary, summaryTaken],
  );

  const write: Write = useCallback(
    async <T extends object>(name: string, args: object = {}) => {
      // The views on screen send their questions along; the core answers those its change touched.
      const asked = viewQuestions();
      const sent =
        asked.length > 0
          ? { ...args, views: asked.map((question) => ({ name: question.name, args: question.args() })) }
          : args;
      let reply: T & { changed?: Changed; views?: unknown[] };
      try {
        reply = await call<T & { changed?: Changed; views?: unknown[] }>(name, sent);
      } catch (error) {
        // The core's refusal changed nothing; a lost answer may hide a write that happened,
        // so every view asks again. A write that failed (not refused) may mean the database
        // has stopped, a full disk for one: the summary asked again shows it.
        if (!(error instanceof ApiError)) applyChanges(EVERYTHING);
        else if (error.code === 'failed') refreshSummary();
        throw error;
      }
      let listTaken = false;
      asked.forEach((question, i) => {
        const answer = reply?.views?.[i];
        if (answer === undefined || answer === null) return;
        question.take(answer);
        if (question.name === 'sidebarClients') listTaken = true;
      });
      // Asked before the counters move, so the list's answer to them cannot be missed.
      const listAsked = !!reply?.changed?.clients && !listTaken;
      const listShown = listAsked ? nextListAnswer() : undefined;
      if (listAsked) clientsChanged();
      applyChanges(reply?.changed);
      await listShown;
      return reply;
    },
    [applyChanges, refreshSummary],
  );

  // Resolves when the summary asked for after the last write has come (or after a short
  // wait at most): the dashboard then opens with figures that include that write.
  const summarySettled = useCallback(async () => {
    const onItsWay = summaryOnItsWay.current;
    if (onItsWay) await Promise.race([onItsWay, new Promise((resolve) => setTimeout(resolve, SUMMARY_WAIT_MS))]);
  }, []);

  // The revenue text of an empty year names the new-session form's currency, which may
  // have changed since the summary was fetched.
  const refreshSummaryIfCurrencyChanged = useCallback(() => {
    if (formCurrency() !== summaryCurrency.current) refreshSummary();
  }, [refreshSummary]);

  // After the database opened late, or a failed load: every view asks again.
  const reloadEverything = useCallback(() => applyChanges(EVERYTHING), [applyChanges]);

  return { summary, versions, write, summarySettled, refreshSummaryIfCurrencyChanged, loadFailure, reloadEverything };
}
