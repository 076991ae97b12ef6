// "Session Calendar" at the bottom of the sidebar: month navigation, one button per day
// marked by the sessions on it (warm from today on, sage before), and the daily modal.
import { memo, useEffect, useState } from 'react';
import './calendar.css';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { todayLocalDate } from '../shared/calendarDay';
import { fixedText } from '../shared/fixedTexts';
import { CalendarIcon } from '../ui/icons';
import { useVersions } from '../data/dataContext';
import { useWriteAnswer } from '../data/writeAnswers';
import type { ClientRow } from '../data/types';
import { monthName, shortWeekdays, dayKey } from './calendarText';
import { DailySessionsModal } from './DailySessionsModal';

interface MonthAnswer {
  days: number[];
  firstWeekday: number;
}

// Kept from drawing again while the sidebar around it changes (a key typed into the search).
export const SessionCalendar = memo(function SessionCalendar({
  onOpenClient,
}: {
  onOpenClient: (client: ClientRow) => void;
}) {
  const { t, language } = useI18n();
  const { sessions: sessionsVersion } = useVersions();
  const [shown, setShown] = useState(() => {
    const now = new Date();
    return { year: now.getFullYear(), month: now.getMonth() + 1 };
  });
  const [answer, setAnswer] = useState<MonthAnswer | null>(null);
  const [failure, setFailure] = useState('');
  const [selectedDay, setSelectedDay] = useState<number | null>(null);

  const takenFromWrite = useWriteAnswer<MonthAnswer>(
    'calendarMonth',
    () => shown,
    (r) => {
      setAnswer(r);
      setFailure('');
    },
  );

  useEffect(() => {
    if (takenFromWrite()) return;
    let cancelled = false;
    call<MonthAnswer>('calendarMonth', shown).then(
      (r) => {
        if (!cancelled) {
          setAnswer(r);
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
  }, [shown, sessionsVersion, takenFromWrite]);

  const move = (delta: number) =>
    setShown(({ year, month }) => {
      const index = year * 12 + (month - 1) + delta;
      return { year: Math.floor(index / 12), month: (index % 12) + 1 };
    });
  const today = todayLocalDate();

  return (
    <section className="calendar-slot session-calendar" aria-label={t('sessionCalendar')}>
      <header className="calendar-head">
        <h3>
          <CalendarIcon size={14} /> {t('sessionCalendar')}
        </h3>
        <div className="calendar-nav">
          <button
            type="button"
            className="icon-button"
            aria-label={t('calendarPrevMonth')}
            title={t('calendarPrevMonth')}
            onClick={() => move(-1)}>
            ←
          </button>
          <span className="calendar-month" data-testid="calendar-month">
            {monthName(shown.month, language)} {shown.year}
          </span>
          <button
            type="button"
            className="icon-button"
            aria-label={t('calendarNextMonth')}
            title={t('calendarNextMonth')}
            onClick={() => move(1)}>
            →
          </button>
        </div>
      </header>
      {failure && (
        <p className="calendar-failure" role="alert">
          {t('calendarLoadFailed', { reason: failure })}
        </p>
      )}
      <div className="calendar-grid" role="grid">
        {shortWeekdays(language).map((name, i) => (
          <span key={`w${i}`} className="calendar-weekday">
            {name}
          </span>
        ))}
        {answer &&
          Array.from({ length: answer.firstWeekday }, (_, i) => <span key={`e${i}`} className="calendar-empty" />)}
        {answer?.days.map((count, i) => {
          const day = i + 1;
          const key = dayKey(shown.year, shown.month, day);
          const state = count === 0 ? 'is-free' : key >= today ? 'is-coming' : 'is-past';
          return (
            <button
              key={key}
              type="button"
              className={`calendar-day ${state}`}
              data-day={key}
              title={
                count === 1
                  ? t('calendarDayOneSession')
                  : count > 1
                    ? t('calendarDaySessions', { n: count })
                    : fixedText('scheduleSessionTooltip', language.code)
              }
              onClick={() => setSelectedDay(day)}>
              {day}
              {count > 0 && <span className="calendar-dot" />}
            </button>
          );
        })}
      </div>
      {selectedDay !== null && (
        <DailySessionsModal
          year={shown.year}
          month={shown.month}
          day={selectedDay}
          onClose={() => setSelectedDay(null)}
          onOpenClient={(client) => {
            setSelectedDay(null);
            onOpenClient(client);
          }}
        />
      )}
    </section>
  );
});
