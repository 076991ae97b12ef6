// A time of day typed on the 24-hour clock ("14:30"), whatever the browser's locale: the
// browser's own time field shows "02:30 PM" in an English locale, while the label says
// "(00:00)". Loose forms ("930", "9:30", "14.30") become "09:30" / "14:30" on leaving.
import { useI18n } from '../i18n/I18nContext';

const TIME_OF_DAY = /^([01]\d|2[0-3]):[0-5]\d$/;

export function normalizedTimeOfDay(typed: string): string {
  const text = typed.trim();
  const parts = text.match(/^(\d{1,2})[:.hH]?(\d{2})$/);
  if (!parts) return text;
  const candidate = `${parts[1].padStart(2, '0')}:${parts[2]}`;
  return TIME_OF_DAY.test(candidate) ? candidate : text;
}

interface TimeOfDayInputProps {
  id: string;
  value: string;
  onChange: (value: string) => void;
}

export function TimeOfDayInput({ id, value, onChange }: TimeOfDayInputProps) {
  const { t } = useI18n();
  const invalid = value !== '' && !TIME_OF_DAY.test(value);
  return (
    <input
      id={id}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      placeholder="00:00"
      maxLength={5}
      value={value}
      title={t('timeOfDayHint')}
      aria-invalid={invalid || undefined}
      onChange={(event) => onChange(event.target.value)}
      onBlur={(event) => {
        const normal = normalizedTimeOfDay(event.target.value);
        if (normal !== event.target.value) onChange(normal);
      }}
    />
  );
}
