// Under the birth time: when the clocks skipped or repeated that time at the birth place,
// the form says so and offers the two instants it may mean, each with its UTC offset. The
// one the zone's rule gives is marked; nothing picked means that one is used.
import { useEffect } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { useBirthTimeReading } from './birthTimeReading';

interface BirthTimeNoticeProps {
  date: string;
  time: string;
  zone: string;
  offset: number | null;
  onPick: (offset: number | null) => void;
}

export function BirthTimeNotice({ date, time, zone, offset, onPick }: BirthTimeNoticeProps) {
  const { t } = useI18n();
  const reading = useBirthTimeReading(date, time, zone, offset);
  const ambiguous = reading != null && reading.kind !== 'regular';

  // A pick made for another date, time or place no longer means anything.
  const stale =
    offset != null && reading != null && !reading.candidates.some((c) => ambiguous && c.offsetSeconds === offset);
  useEffect(() => {
    if (stale) onPick(null);
  }, [stale, onPick]);

  if (!reading || !ambiguous) return null;
  const message =
    reading.kind === 'skipped' ? t('birthTimeSkipped', { time: time.slice(0, 5) }) : t('birthTimeRepeated');
  return (
    <fieldset className="birth-time-notice full-width" role="radiogroup" aria-label={message}>
      <legend>{message}</legend>
      {reading.candidates.map((c) => {
        const rule = c.offsetSeconds === reading.rule.offsetSeconds;
        return (
          <label key={c.offsetSeconds} className="birth-time-choice">
            <input
              type="radio"
              name="birth-time-offset"
              value={c.offset}
              checked={offset === c.offsetSeconds}
              onChange={() => onPick(c.offsetSeconds)}
            />
            <span>
              {t('birthTimeCandidate', { offset: c.offset, utc: c.utcTime })}
              {rule && <em className="birth-time-rule"> · {t('birthTimeRuleChoice')}</em>}
            </span>
          </label>
        );
      })}
    </fieldset>
  );
}
