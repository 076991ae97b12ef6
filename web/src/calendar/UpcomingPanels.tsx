// The dashboard's "Upcoming Appointments" (brief, WhatsApp reminder, confirm, no-show)
// and "Upcoming Birthdays" (the year's profection, WhatsApp) of the coming 30 days.
import { useEffect, useState, type UIEvent } from 'react';
import './calendar.css';
import { call } from '../data/api';
import { openExternalLink } from '../data/native';
import { type ModelFailureTexts, modelSettingsArgs, runModelRequest } from '../ai/modelAction';
import { useI18n } from '../i18n/I18nContext';
import { formatCalendarDate } from '../i18n/dates';
import { useSettingsDraft } from '../settings/settingsContext';
import { ClockIcon } from '../ui/sessionIcons';
import { CalendarIcon, CheckIcon, CloseIcon, SparkleIcon } from '../ui/icons';
import { Modal } from '../ui/Modal';
import { useVersions, useWrite } from '../data/dataContext';
import { useWriteAnswer } from '../data/writeAnswers';
import { useOutreach } from '../outreach/OutreachProvider';
import type { ClientRow } from '../data/types';

interface Appointment {
  id: string;
  clientId: string;
  clientName: string;
  dateStr: string;
  time: string;
  status: 'scheduled' | 'confirmed';
  when: 'today' | 'tomorrow' | 'soon';
}
interface Birthday {
  id: string;
  name: string;
  dateStr: string;
  daysUntil: number;
  turningAge: number;
  profectionHouse: number;
  hasPhone: boolean;
  prof: { house: number; sign: number; timeLord: string; signGlyph: string; lordGlyph: string } | null;
}

interface UpcomingLists {
  appointments: Appointment[];
  appointmentCount: number;
  birthdays: Birthday[];
  birthdayCount: number;
}

const PAGE_ROWS = 30;
const NEAR_END = 200; // px from the end of a list at which its next rows are asked for

const BRIEF_FAILURE: ModelFailureTexts = {
  logLabel: 'Pre-session brief error:',
  prefix: 'errorPrefix',
  fallback: 'networkError',
};

function Badge({ colour, children }: { colour: string; children: React.ReactNode }) {
  return (
    <span className="upcoming-badge" style={{ color: colour, borderColor: `${colour}55`, background: `${colour}11` }}>
      {children}
    </span>
  );
}

const PhoneIcon = ({ size = 14 }: { size?: number }) => (
  <svg
    width={size}
    height={size}
    viewBox="0 0 24 24"
    fill="none"
    stroke="currentColor"
    strokeWidth="1.8"
    aria-hidden="true">
    <path d="M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2" />
  </svg>
);
const CakeIcon = ({ size = 14 }: { size?: number }) => (
  <svg
    width={size}
    height={size}
    viewBox="0 0 24 24"
    fill="none"
    stroke="currentColor"
    strokeWidth="1.8"
    aria-hidden="true">
    <path d="M4 21h16v-8H4zM4 16c2 1 4 1 6 0s4-1 6 0 3 1 4 0M12 13V9M12 6a1.5 1.5 0 0 0 0-3" />
  </svg>
);

export function UpcomingPanels({ onOpenClient }: { onOpenClient: (client: ClientRow) => void }) {
  const { t, language } = useI18n();
  const settings = useSettingsDraft();
  const { sessions: sessionsVersion, clients: clientsVersion } = useVersions();
  const write = useWrite();
  const { openComposer } = useOutreach();
  const [lists, setLists] = useState<UpcomingLists>({
    appointments: [],
    appointmentCount: 0,
    birthdays: [],
    birthdayCount: 0,
  });
  // How many rows each list asks for: a page more whenever it is scrolled near its end.
  const [limits, setLimits] = useState({ appointmentLimit: PAGE_ROWS, birthdayLimit: PAGE_ROWS });
  const [failure, setFailure] = useState('');
  const [briefBusy, setBriefBusy] = useState<string | null>(null);
  const [brief, setBrief] = useState<{ name: string; text: string } | null>(null);

  const takenFromWrite = useWriteAnswer<UpcomingLists>(
    'upcoming',
    () => limits,
    (r) => {
      setLists(r);
      setFailure('');
    },
  );

  useEffect(() => {
    if (takenFromWrite()) return;
    let cancelled = false;
    call<UpcomingLists>('upcoming', limits).then(
      (r) => {
        if (!cancelled) {
          setLists(r);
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
  }, [sessionsVersion, clientsVersion, limits, takenFromWrite]);

  const moreOnScroll =
    (which: 'appointmentLimit' | 'birthdayLimit', shown: number, count: number) =>
    (event: UIEvent<HTMLUListElement>) => {
      const list = event.currentTarget;
      if (shown >= count || limits[which] > shown) return; // all shown, or more already asked for
      if (list.scrollHeight - list.scrollTop - list.clientHeight > NEAR_END) return;
      setLimits((l) => ({ ...l, [which]: l[which] + PAGE_ROWS }));
    };

  // The composer with the Solar Return template, the birthday as the cycle's date and the
  // year's profection; the client's e-mail comes from its record.
  const reachOut = async (b: Birthday) => {
    const r = await call<{ client: ClientRow | null }>('clientRecord', { id: b.id }).catch(() => null);
    if (!r?.client) return;
    openComposer(
      { id: r.client.id, name: r.client.name, email: r.client.email ?? '' },
      3,
      { name: t('solarReturnBtn'), date: b.dateStr },
      b.prof ? { house: b.prof.house, sign: b.prof.sign, timeLord: b.prof.timeLord } : null,
    );
  };

  const openClient = async (id: string) => {
    const r = await call<{ client: ClientRow | null }>('clientRecord', { id }).catch(() => null);
    if (r?.client) onOpenClient(r.client);
  };
  const setStatus = async (id: string, status: 'confirmed' | 'no_show') => {
    try {
      await write('setAppointmentStatus', { id, status, language: language.code });
    } catch (error) {
      console.error('Error updating appointment:', error);
      window.alert(error instanceof Error ? error.message : String(error));
    }
  };
  const openLink = async (command: string, args: object) => {
    try {
      const { url } = await call<{ url: string }>(command, {
        ...args,
        language: language.code,
        astrologerName: settings.astrologerName,
      });
      await openExternalLink(url);
    } catch (error) {
      window.alert(error instanceof Error ? error.message : String(error));
    }
  };
  const askBrief = async (a: Appointment) => {
    setBriefBusy(a.id);
    const answer = await runModelRequest(
      () =>
        write<{ text: string }>('askModel', {
          ...modelSettingsArgs(),
          kind: 'brief',
          clientId: a.clientId,
          appointmentDate: a.dateStr,
          appointmentTime: a.time,
          language: language.code,
        }),
      BRIEF_FAILURE,
      language.code,
    );
    setBriefBusy(null);
    if (answer) setBrief({ name: a.clientName, text: answer.text });
  };

  const tag = language.localeTag;
  return (
    <>
      {failure && (
        <p className="calendar-failure" role="alert">
          {t('upcomingLoadFailed', { reason: failure })}
        </p>
      )}
      {lists.appointments.length > 0 && (
        <section className="upcoming-panel upcoming-appointments">
          <h3 className="serif">
            <CalendarIcon size={14} /> {t('apptTitle')} <span className="upcoming-count">{lists.appointmentCount}</span>
          </h3>
          <ul
            className="upcoming-list"
            onScroll={moreOnScroll('appointmentLimit', lists.appointments.length, lists.appointmentCount)}>
            {lists.appointments.map((a) => {
              const colour = a.when === 'today' ? '#C0573E' : a.when === 'tomorrow' ? '#C99A75' : '#8FA398';
              return (
                <li key={a.id} className="upcoming-row" data-appointment-id={a.id}>
                  <Badge colour={colour}>
                    {a.when === 'today'
                      ? t('apptToday')
                      : a.when === 'tomorrow'
                        ? t('apptTomorrow')
                        : formatCalendarDate(a.dateStr, tag, { day: 'numeric', month: 'short' })}
                  </Badge>
                  <div className="upcoming-main">
                    <button type="button" className="button-link" onClick={() => void openClient(a.clientId)}>
                      {a.clientName}
                    </button>
                    <div className="upcoming-line">
                      {a.time && (
                        <>
                          <ClockIcon size={12} /> {a.time} ·{' '}
                        </>
                      )}
                      {formatCalendarDate(a.dateStr, tag, { weekday: 'short', day: 'numeric', month: 'short' })}
                      {a.status === 'confirmed' && <span className="upcoming-confirmed">✓ {t('apptConfirmed')}</span>}
                    </div>
                  </div>
                  <div className="upcoming-actions">
                    <button
                      type="button"
                      className="icon-button"
                      title={t('briefBtn')}
                      aria-label={t('briefBtn')}
                      disabled={briefBusy === a.id}
                      onClick={() => void askBrief(a)}>
                      <SparkleIcon size={14} />
                    </button>
                    <button
                      type="button"
                      className="icon-button"
                      title={t('apptRemind')}
                      aria-label={t('apptRemind')}
                      onClick={() => void openLink('appointmentReminder', { id: a.id })}>
                      <PhoneIcon />
                    </button>
                    {a.status !== 'confirmed' && (
                      <button
                        type="button"
                        className="icon-button"
                        title={t('apptConfirm')}
                        aria-label={t('apptConfirm')}
                        onClick={() => void setStatus(a.id, 'confirmed')}>
                        <CheckIcon size={14} />
                      </button>
                    )}
                    <button
                      type="button"
                      className="icon-button"
                      title={t('apptNoShow')}
                      aria-label={t('apptNoShow')}
                      onClick={() => void setStatus(a.id, 'no_show')}>
                      <CloseIcon size={14} />
                    </button>
                  </div>
                </li>
              );
            })}
          </ul>
        </section>
      )}
      {lists.birthdays.length > 0 && (
        <section className="upcoming-panel upcoming-birthdays">
          <h3 className="serif">
            <CakeIcon /> {t('birthdaysTitle')} <span className="upcoming-count">{lists.birthdayCount}</span>
          </h3>
          <ul
            className="upcoming-list"
            onScroll={moreOnScroll('birthdayLimit', lists.birthdays.length, lists.birthdayCount)}>
            {lists.birthdays.map((b) => {
              const colour = b.daysUntil === 0 ? '#C0573E' : b.daysUntil <= 7 ? '#C99A75' : '#8FA398';
              return (
                <li key={b.id} className="upcoming-row" data-birthday-id={b.id}>
                  <Badge colour={colour}>
                    {b.daysUntil === 0 ? t('apptToday') : t('birthdayInDays', { n: b.daysUntil })}
                  </Badge>
                  <div className="upcoming-main">
                    <button type="button" className="button-link" onClick={() => void openClient(b.id)}>
                      {b.name}
                    </button>
                    <div className="upcoming-line">
                      {formatCalendarDate(b.dateStr, tag, { day: 'numeric', month: 'long' })} ·{' '}
                      {t('birthdayTurns', { age: b.turningAge })}
                      {' · '}
                      {t('profectionHouse')} {b.prof ? b.prof.house : b.profectionHouse}
                      {b.prof && (
                        <>
                          {' '}
                          {b.prof.signGlyph} · {t('profectionLord')} {b.prof.lordGlyph}
                        </>
                      )}
                    </div>
                  </div>
                  <div className="upcoming-actions">
                    <button
                      type="button"
                      className="button-secondary"
                      title={t('reachOut')}
                      onClick={() => void reachOut(b)}>
                      {t('reachOut')}
                    </button>
                    {b.hasPhone && (
                      <button
                        type="button"
                        className="icon-button"
                        title={t('whatsAppTitle')}
                        aria-label={t('whatsAppTitle')}
                        onClick={() => void openLink('birthdayWhatsApp', { clientId: b.id })}>
                        <PhoneIcon />
                      </button>
                    )}
                  </div>
                </li>
              );
            })}
          </ul>
        </section>
      )}
      {brief && (
        <Modal
          id="brief"
          width={672}
          closeLabel={t('dismiss')}
          onClose={() => setBrief(null)}
          title={`${brief.name} · ${t('briefTitle')}`}>
          <div className="brief-text">{brief.text}</div>
        </Modal>
      )}
    </>
  );
}
