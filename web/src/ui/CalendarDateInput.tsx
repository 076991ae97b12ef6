// A calendar date written in the UI language's order ("17.12.2026" in Russian, "17/12/2026"
// in Hindi, "12/17/2026" in English), with the browser's picker behind a button. The
// browser's own date field follows the browser's locale, whatever the page's language.
// The value handed on is year-month-day, or empty while the text is not a whole date;
// "2026-12-17" typed as such is read too.
import { useEffect, useRef, useState } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { CalendarIcon } from './icons';

type Part = 'day' | 'month' | 'year';

// The order of day, month and year and the separator of a locale, in Western digits and
// the Gregorian calendar (the Thai default counts Buddhist years).
function layoutOf(localeTag: string): { order: Part[]; separator: string } {
  const parts = new Intl.DateTimeFormat(`${localeTag}-u-ca-gregory-nu-latn`, {
    day: '2-digit',
    month: '2-digit',
    year: 'numeric',
    timeZone: 'UTC',
  }).formatToParts(Date.UTC(2026, 11, 17));
  const order = parts.map((p) => p.type).filter((t): t is Part => t === 'day' || t === 'month' || t === 'year');
  const separator = parts.find((p) => p.type === 'literal')?.value.trim() || '/';
  return { order: order.length === 3 ? order : ['month', 'day', 'year'], separator };
}

function shown(iso: string, localeTag: string): string {
  const match = /^(\d{4,})-(\d{2})-(\d{2})$/.exec(iso);
  if (!match) return iso;
  const { order, separator } = layoutOf(localeTag);
  const values = { year: match[1], month: match[2], day: match[3] };
  return order.map((p) => values[p]).join(separator);
}

// The typed text as year-month-day, or null when it is not a real calendar date.
export function typedDate(text: string, localeTag: string): string | null {
  const numbers = text.trim().split(/\D+/).filter(Boolean);
  if (numbers.length !== 3) return null;
  const order: Part[] = numbers[0].length === 4 ? ['year', 'month', 'day'] : layoutOf(localeTag).order;
  const value = { day: 0, month: 0, year: 0 };
  order.forEach((part, i) => (value[part] = Number(numbers[i])));
  if (String(value.year).length !== 4) return null;
  const date = new Date(Date.UTC(value.year, value.month - 1, value.day));
  if (date.getUTCMonth() !== value.month - 1 || date.getUTCDate() !== value.day) return null;
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${value.year}-${pad(value.month)}-${pad(value.day)}`;
}

interface CalendarDateInputProps {
  id?: string;
  name?: string;
  value: string; // year-month-day or empty
  onChange: (value: string) => void;
  required?: boolean;
}

export function CalendarDateInput({ id, name, value, onChange, required }: CalendarDateInputProps) {
  const { language } = useI18n();
  const localeTag = language.localeTag;
  const [text, setText] = useState(() => shown(value, localeTag));
  const emitted = useRef(value);
  const picker = useRef<HTMLInputElement>(null);

  // A value set from outside (a reset after saving, an edited client) or a language
  // switch rewrites the text; what this field itself handed on does not.
  useEffect(() => {
    if (value === emitted.current) return;
    emitted.current = value;
    setText(shown(value, localeTag));
  }, [value]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    const iso = typedDate(text, localeTag);
    if (iso) setText(shown(iso, localeTag));
  }, [localeTag]); // eslint-disable-line react-hooks/exhaustive-deps

  const hand = (iso: string) => {
    emitted.current = iso;
    onChange(iso);
  };
  const { order, separator } = layoutOf(localeTag);
  const placeholder = order.map((p) => (p === 'year' ? 'YYYY' : p === 'month' ? 'MM' : 'DD')).join(separator);
  const invalid = text.trim() !== '' && typedDate(text, localeTag) === null;

  return (
    <span className="calendar-date-input">
      <input
        id={id}
        name={name}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        required={required}
        placeholder={placeholder}
        value={text}
        aria-invalid={invalid || undefined}
        onChange={(event) => {
          setText(event.target.value);
          hand(typedDate(event.target.value, localeTag) ?? '');
        }}
        onBlur={() => {
          const iso = typedDate(text, localeTag);
          if (iso) setText(shown(iso, localeTag));
        }}
      />
      <button
        type="button"
        className="icon-button"
        tabIndex={-1}
        aria-hidden="true"
        onClick={() => picker.current?.showPicker?.()}>
        <CalendarIcon size={14} />
      </button>
      <input
        ref={picker}
        type="date"
        className="calendar-date-picker"
        tabIndex={-1}
        aria-hidden="true"
        value={value}
        onChange={(event) => {
          setText(shown(event.target.value, localeTag));
          hand(event.target.value);
        }}
      />
    </span>
  );
}
