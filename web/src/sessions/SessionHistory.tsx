// "Session Notes & History": the selected client's sessions on a vertical timeline,
// newest first, with their stored model texts. The core sends the rows in order and the
// model texts already parsed; this view only lays them out.
import { useEffect, useState } from 'react';
import './sessions.css';
import { modelSettingsArgs, requireAccessKey, runModelRequest, SESSION_ANALYSIS_FAILURE } from '../ai/modelAction';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { formatCalendarDate } from '../i18n/dates';
import type { StringKey } from '../i18n/strings';
import { ReceiptButton } from '../revenue/ReceiptButton';
import { useVersions, useWrite } from '../data/dataContext';
import { useWriteAnswer } from '../data/writeAnswers';
import { LightMarkupText, type MarkupBlock } from './LightMarkupText';
import { ClockIcon, NotesIcon, PackageIcon, TrashIcon } from '../ui/sessionIcons';

export interface HistorySession {
  id: string;
  session_date: string;
  session_time?: string | null;
  topic?: string | null;
  notes?: string | null;
  next_session_focus?: string | null;
  fee?: number | null;
  currency?: string | null;
  package_id?: string | null;
  showModelTexts: boolean;
  modelTexts: { kind: 'summary' | 'suggestions' | 'comments'; blocks: MarkupBlock[] }[];
}

type ModelKind = HistorySession['modelTexts'][number]['kind'];

const MODEL_KINDS: {
  kind: ModelKind;
  button: StringKey;
  running: StringKey;
  title: StringKey;
  deleteTitle: StringKey;
}[] = [
  {
    kind: 'summary',
    button: 'aiSummaryBtn',
    running: 'aiSummaryLoading',
    title: 'aiSummaryTitle',
    deleteTitle: 'aiSummaryDeleteTitle',
  },
  {
    kind: 'suggestions',
    button: 'aiSuggestionsBtn',
    running: 'aiSuggestionsLoading',
    title: 'aiSuggestionsTitle',
    deleteTitle: 'aiSuggestionsDeleteTitle',
  },
  {
    kind: 'comments',
    button: 'aiCommentsBtn',
    running: 'aiCommentsLoading',
    title: 'aiCommentsTitle',
    deleteTitle: 'aiCommentsDeleteTitle',
  },
];

const SESSION_DATE_FORMAT: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'long', year: 'numeric' };

export function SessionHistory({ clientId }: { clientId: string }) {
  const { t, language } = useI18n();
  const { sessions: sessionsVersion } = useVersions();
  const write = useWrite();
  const [sessions, setSessions] = useState<HistorySession[]>([]);
  // Per session, the analysis running for it: its three buttons wait, other sessions' do not.
  const [busy, setBusy] = useState<Record<string, ModelKind>>({});

  const takenFromWrite = useWriteAnswer<{ sessions: HistorySession[] }>(
    'sessionHistory',
    () => ({ clientId }),
    (r) => setSessions(r.sessions),
  );

  useEffect(() => {
    if (takenFromWrite()) return;
    let cancelled = false;
    call<{ sessions: HistorySession[] }>('sessionHistory', { clientId })
      .then((r) => {
        if (!cancelled) setSessions(r.sessions);
      })
      .catch((error) => console.error('Error loading sessions:', error));
    return () => {
      cancelled = true;
    };
  }, [clientId, sessionsVersion, takenFromWrite]);

  const run = async (name: string, args: object) => {
    try {
      await write(name, args);
    } catch (error) {
      console.error(`${name} failed:`, error);
    }
  };
  const deleteSession = (id: string) => {
    if (window.confirm(t('confirmDeleteSession'))) void run('deleteSession', { id });
  };
  // The core writes the answer into the session it was asked for, even when another
  // client is shown by the time it arrives.
  const analyse = async (id: string, kind: ModelKind) => {
    if (!(await requireAccessKey(t('apiKeyMissing')))) return;
    setBusy((b) => ({ ...b, [id]: kind }));
    try {
      await runModelRequest(
        () => write('askModel', { ...modelSettingsArgs(), kind, sessionId: id, language: language.code }),
        SESSION_ANALYSIS_FAILURE,
        language.code,
      );
    } finally {
      setBusy(({ [id]: _done, ...rest }) => rest);
    }
  };
  const deleteModelText = (id: string, kind: string) => {
    if (window.confirm(t('aiDeleteConfirm'))) void run('clearSessionAiText', { id, kind });
  };

  return (
    <section className="session-history">
      <h3 className="serif">{t('sessionNotesHistory')}</h3>
      {sessions.length === 0 ? (
        <div className="session-history-empty">
          <NotesIcon size={28} />
          <p className="session-history-empty-title">{t('noSessionYet')}</p>
          <p>{t('noSessionText')}</p>
        </div>
      ) : (
        <ol className="session-timeline">
          {sessions.map((s) => (
            <li key={s.id} className="session-entry" data-session-id={s.id}>
              <div className="session-entry-top">
                <div className="session-entry-heading">
                  <h4 className="session-topic">{s.topic ? s.topic : t('topicNotEntered')}</h4>
                  <div className="session-date">
                    {t('sessionDate')}{' '}
                    <span className="session-date-value">
                      {formatCalendarDate(s.session_date, language.localeTag, SESSION_DATE_FORMAT)}
                    </span>
                    {s.session_time && (
                      <span className="session-time">
                        <ClockIcon size={12} /> {s.session_time}
                      </span>
                    )}
                  </div>
                </div>
                <div className="session-entry-actions">
                  {s.package_id ? (
                    <span className="from-package-badge" title={t('sessionFromPackage')}>
                      <PackageIcon size={12} /> {t('sessionFromPackage')}
                    </span>
                  ) : (
                    <span className="session-fee">
                      {s.currency || '$'}
                      {s.fee ?? 0}
                    </span>
                  )}
                  <ReceiptButton kind="session" id={s.id} />
                  <button
                    type="button"
                    className="icon-button delete-session"
                    title={t('deleteSession')}
                    aria-label={t('deleteSession')}
                    onClick={() => deleteSession(s.id)}>
                    <TrashIcon size={14} />
                  </button>
                </div>
              </div>
              <p className="session-notes">{s.notes ? s.notes : t('notWritten')}</p>
              {s.next_session_focus && (
                <div className="session-focus">
                  <strong>{t('nextSessionFocus')}</strong>
                  <p>{s.next_session_focus}</p>
                </div>
              )}
              {s.showModelTexts && (
                <div className="session-model">
                  <div className="session-model-buttons">
                    {MODEL_KINDS.map((k) => (
                      <button
                        key={k.kind}
                        type="button"
                        className="button-secondary"
                        data-kind={k.kind}
                        disabled={busy[s.id] !== undefined}
                        onClick={() => void analyse(s.id, k.kind)}>
                        {t(busy[s.id] === k.kind ? k.running : k.button)}
                      </button>
                    ))}
                  </div>
                  {s.modelTexts.map((text) => {
                    const kind = MODEL_KINDS.find((k) => k.kind === text.kind)!;
                    return (
                      <div key={text.kind} className="session-model-text" data-kind={text.kind}>
                        <div className="session-model-text-head">
                          <strong>{t(kind.title)}</strong>
                          <button
                            type="button"
                            className="icon-button"
                            title={t(kind.deleteTitle)}
                            aria-label={t(kind.deleteTitle)}
                            onClick={() => deleteModelText(s.id, text.kind)}>
                            <TrashIcon size={13} />
                          </button>
                        </div>
                        <LightMarkupText blocks={text.blocks} color="var(--ink-primary)" />
                      </div>
                    );
                  })}
                </div>
              )}
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}
