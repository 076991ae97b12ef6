// A day's sessions (logged and booked alike) with their actions, and the booking form.
import { useEffect, useState } from 'react';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { formatCalendarDate } from '../i18n/dates';
import { fixedText } from '../shared/fixedTexts';
import { ClockIcon, TrashIcon } from '../ui/sessionIcons';
import { Modal } from '../ui/Modal';
import { useVersions, useWrite } from '../data/dataContext';
import type { ClientRow } from '../data/types';
import { BookingForm } from './BookingForm';
import { dayKey, monthName } from './calendarText';

interface DaySession {
  id: string;
  client_id: string;
  client_name?: string;
  session_date: string;
  session_time?: string | null;
  topic?: string | null;
  notes?: string | null;
  fee?: number | null;
  currency?: string | null;
}

interface Props {
  year: number;
  month: number;
  day: number;
  onClose: () => void;
  onOpenClient: (client: ClientRow) => void;
}

export function DailySessionsModal({ year, month, day, onClose, onOpenClient }: Props) {
  const { t, language } = useI18n();
  const { sessions: sessionsVersion } = useVersions();
  const write = useWrite();
  const [sessions, setSessions] = useState<DaySession[]>([]);
  const [failure, setFailure] = useState('');
  const [enlarged, setEnlarged] = useState(false);
  const date = dayKey(year, month, day);

  useEffect(() => {
    let cancelled = false;
    call<{ sessions: DaySession[] }>('daySessions', { date }).then(
      (r) => {
        if (!cancelled) {
          setSessions(r.sessions);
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
  }, [date, sessionsVersion]);

  const remove = async (id: string) => {
    if (!window.confirm(t('confirmDeleteSession'))) return;
    try {
      await write('deleteSession', { id });
    } catch (error) {
      window.alert(error instanceof Error ? error.message : String(error));
    }
  };

  // Does nothing when the client no longer exists.
  const openClient = async (id: string) => {
    try {
      const r = await call<{ client: ClientRow | null }>('clientRecord', { id });
      if (r.client) onOpenClient(r.client);
    } catch (error) {
      console.error('Error opening client:', error);
    }
  };

  return (
    <Modal
      id="dailySessions"
      width={448}
      enlargedWidth={768}
      enlargeable
      closeOnBackdrop={false}
      closeLabel={t('dismiss')}
      onClose={onClose}
      onEnlargedChange={setEnlarged}
      title={`${day} ${monthName(month, language)} ${year} - ${t('dailySessions')}`}>
      <div className="daily-list" style={{ maxHeight: enlarged ? '70vh' : 220 }}>
        {failure && (
          <p role="alert" className="calendar-failure">
            {t('calendarLoadFailed', { reason: failure })}
          </p>
        )}
        {sessions.length === 0 && !failure ? (
          <p className="daily-none">{fixedText('noSessionsThisDay', language.code)}</p>
        ) : (
          <ul>
            {sessions.map((s) => (
              <li key={s.id} className="daily-session" data-session-id={s.id}>
                <div className="daily-session-name serif">{s.client_name}</div>
                <div className="daily-session-line">
                  {t('sessionDate')} {formatCalendarDate(s.session_date, language.localeTag, {})}
                  {s.session_time && (
                    <span className="daily-session-time">
                      <ClockIcon size={12} /> {s.session_time.slice(0, 5)}
                    </span>
                  )}
                  <span className="daily-session-fee">
                    {s.currency || '$'}
                    {s.fee ?? 0}
                  </span>
                </div>
                {s.topic && (
                  <div className="daily-session-topic">
                    {t('topicLabel')} {s.topic}
                  </div>
                )}
                {s.notes && <div className="daily-session-notes">“{s.notes}”</div>}
                <div className="daily-session-actions">
                  <button type="button" className="button-secondary" onClick={() => void remove(s.id)}>
                    <TrashIcon size={12} /> {t('deleteSession')}
                  </button>
                  <button type="button" className="button-secondary" onClick={() => void openClient(s.client_id)}>
                    {t('goToClientProfile')}
                  </button>
                </div>
              </li>
            ))}
          </ul>
        )}
      </div>
      <hr />
      <BookingForm date={date} />
    </Modal>
  );
}
