// "Schedule Future Session": pick a client by name, time, topic, fee and currency. The
// core checks the booking (a fee or time that is not one) and says why; a past day is
// allowed, for appointments logged after the fact.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { CurrencyField } from '../ui/CurrencyField';
import { TimeOfDayInput } from '../ui/TimeOfDayInput';
import { fixedText } from '../shared/fixedTexts';
import { DEFAULT_CURRENCY } from '../shared/currencies';
import { PlusIcon } from '../ui/icons';
import { useSaveAction } from '../ui/useSaveAction';
import { useWrite } from '../data/dataContext';

interface Found {
  id: string;
  name: string;
}

// Up and Down move between the search field and the matching names; Enter picks.
function moveFocus(event: KeyboardEvent<HTMLElement>) {
  if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
  const form = event.currentTarget.closest('form');
  const items = [...(form?.querySelectorAll<HTMLElement>('.booking-search, .booking-found button') ?? [])];
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = items[at + (event.key === 'ArrowDown' ? 1 : -1)];
  if (next) {
    event.preventDefault();
    next.focus();
  }
}

export function BookingForm({ date }: { date: string }) {
  const { t, language } = useI18n();
  const write = useWrite();
  const [saving, runSave] = useSaveAction();
  const [search, setSearch] = useState('');
  const [found, setFound] = useState<Found[]>([]);
  const [picked, setPicked] = useState<Found | null>(null);
  const [time, setTime] = useState('12:00');
  const [topic, setTopic] = useState('');
  const [fee, setFee] = useState('120');
  const [currency, setCurrency] = useState(DEFAULT_CURRENCY);
  const [error, setError] = useState('');
  const formId = useId();
  // The field the focus goes to once the form has changed: the control that had it (a
  // found name, the submit button) is gone or disabled by then.
  const searchField = useRef<HTMLInputElement>(null);
  const [focusTo, setFocusTo] = useState<'time' | 'search' | null>(null);

  useEffect(() => {
    if (!focusTo) return;
    if (focusTo === 'time') document.getElementById(`${formId}-time`)?.focus();
    else searchField.current?.focus();
    setFocusTo(null);
  }, [focusTo, formId]);

  useEffect(() => {
    if (!search) {
      setFound([]);
      return;
    }
    let cancelled = false;
    call<{ clients: Found[] }>('findClientsByName', { text: search }).then(
      (r) => {
        if (!cancelled) setFound(r.clients);
      },
      (e) => console.error('Client search failed:', e),
    );
    return () => {
      cancelled = true;
    };
  }, [search]);

  const submit = () =>
    runSave(async () => {
      if (!picked) return;
      setError('');
      try {
        await write('bookAppointment', {
          clientId: picked.id,
          date,
          time,
          topic,
          fee,
          currency,
          language: language.code,
        });
      } catch (e) {
        setError(e instanceof Error ? e.message : String(e));
        return;
      }
      setSearch('');
      setPicked(null);
      setTime('12:00');
      setTopic('');
      setFee('120');
      setFocusTo('search');
    });

  return (
    <form
      className="booking-form"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}>
      <h4 className="serif">
        <PlusIcon size={14} /> {t('scheduleSession')}
      </h4>
      <div className="form-field">
        <span>{t('selectClient')}</span>
        {picked ? (
          <div className="booking-picked">
            <strong>{picked.name}</strong>
            <button
              type="button"
              className="button-link"
              onClick={() => {
                setPicked(null);
                setSearch('');
                setFocusTo('search');
              }}>
              {t('changeClient')}
            </button>
          </div>
        ) : (
          <>
            <input
              ref={searchField}
              type="search"
              className="booking-search"
              value={search}
              placeholder={t('searchClient')}
              aria-label={t('selectClient')}
              onKeyDown={moveFocus}
              onChange={(event) => setSearch(event.target.value)}
            />
            {search &&
              (found.length === 0 ? (
                <p className="booking-none">{t('noMatchedClients')}</p>
              ) : (
                <ul className="booking-found" onKeyDown={moveFocus}>
                  {found.map((c) => (
                    <li key={c.id}>
                      <button
                        type="button"
                        onClick={() => {
                          setPicked(c);
                          setSearch('');
                          setFocusTo('time');
                        }}>
                        {c.name}
                      </button>
                    </li>
                  ))}
                </ul>
              ))}
          </>
        )}
      </div>
      <div className="booking-row">
        <label className="form-field">
          <span>{t('sessionTime')}</span>
          <TimeOfDayInput id={`${formId}-time`} value={time} onChange={setTime} />
        </label>
        <label className="form-field">
          <span>{t('sessionTopic')}</span>
          <input
            type="text"
            value={topic}
            placeholder={language.code === 'tr' ? 'Planlanmış Seans' : 'Scheduled Session'}
            onChange={(event) => setTopic(event.target.value)}
          />
        </label>
      </div>
      <div className="booking-row">
        <label className="form-field">
          <span>{fixedText('bookingFeeLabel', language.code)}</span>
          <input type="number" name="fee" value={fee} onChange={(event) => setFee(event.target.value)} />
        </label>
        <CurrencyField value={currency} onChange={setCurrency} />
      </div>
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      <button type="submit" className="button-primary wide" disabled={!picked || saving}>
        {t('savePlan')}
      </button>
    </form>
  );
}
