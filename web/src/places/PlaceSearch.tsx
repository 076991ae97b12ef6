// The type-ahead birth-place field: asks the core's place search 300 ms after the last
// change, keeps at most one answer pending (a newer change drops an older answer), and
// turns a chosen row into the pick the forms store.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { call } from '../data/api';
import { CheckIcon, PinIcon } from '../ui/icons';
import type { PlacePick, PlaceResult } from './placeTypes';
import './places.css';

export interface PlaceSearchTexts {
  placeholder: string;
  searching: string;
  noResults: string;
  pickHint: string;
}

interface PlaceSearchProps {
  id?: string;
  value: string;
  onValueChange: (text: string) => void;
  pick: PlacePick | null;
  onPickChange: (pick: PlacePick | null) => void;
  language: string;
  required?: boolean;
  texts: PlaceSearchTexts;
}

const WAIT_MS = 300;

export function PlaceSearch({
  id,
  value,
  onValueChange,
  pick,
  onPickChange,
  language,
  required,
  texts,
}: PlaceSearchProps) {
  const [results, setResults] = useState<PlaceResult[]>([]);
  const [open, setOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [active, setActive] = useState(-1); // the row the arrow keys point at
  const listId = useId();
  const latestRequest = useRef(0);
  const skipNextSearch = useRef(false); // the change made by choosing a row
  const box = useRef<HTMLDivElement>(null);

  const firstRun = useRef(true);

  useEffect(() => {
    // The text a form opens with is not a change: an edit form shows no list at once.
    if (firstRun.current) {
      firstRun.current = false;
      return;
    }
    if (skipNextSearch.current) {
      skipNextSearch.current = false;
      return;
    }
    const request = ++latestRequest.current;
    const text = value.trim();
    if (text.length < 2) {
      setResults([]);
      setOpen(false);
      setBusy(false);
      return;
    }
    const timer = window.setTimeout(async () => {
      setBusy(true);
      setOpen(true);
      let rows: PlaceResult[] = [];
      try {
        rows = (await call<{ results: PlaceResult[] }>('searchPlaces', { text, language })).results;
      } catch {
        rows = []; // the core has logged it; the list says "no matches"
      }
      if (request !== latestRequest.current) return; // a newer change is under way
      setResults(rows);
      setActive(-1);
      setBusy(false);
    }, WAIT_MS);
    return () => window.clearTimeout(timer);
  }, [value, language]);

  // A click outside the field and its list closes the list.
  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, []);

  const choose = (row: PlaceResult) => {
    skipNextSearch.current = row.label !== value;
    latestRequest.current++;
    onValueChange(row.label);
    onPickChange({
      label: row.label,
      latitude: row.latitude,
      longitude: row.longitude,
      timezone: row.timezone ?? '',
      country: row.country ?? '',
    });
    setResults([]);
    setActive(-1);
    setOpen(false);
    setBusy(false);
  };

  // Up and Down move through the rows, Enter picks the one pointed at (instead of sending
  // the form), Escape closes the list (and not the dialog around it).
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const rows = open && !busy ? results.length : 0;
    if (event.key === 'ArrowDown' && rows > 0) {
      event.preventDefault();
      setActive((a) => Math.min(a + 1, rows - 1));
    } else if (event.key === 'ArrowUp' && rows > 0) {
      event.preventDefault();
      setActive((a) => Math.max(a - 1, 0));
    } else if (event.key === 'Enter' && rows > 0 && active >= 0) {
      event.preventDefault();
      choose(results[active]);
    } else if (event.key === 'Escape' && open) {
      event.stopPropagation();
      setOpen(false);
      setActive(-1);
    }
  };

  return (
    <div className="place-search" ref={box}>
      <input
        id={id}
        type="text"
        value={value}
        required={required}
        placeholder={texts.placeholder}
        autoComplete="off"
        role="combobox"
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={open && active >= 0 ? `${listId}-${active}` : undefined}
        onKeyDown={onKeyDown}
        onChange={(event) => {
          onValueChange(event.target.value);
          if (pick) onPickChange(null);
        }}
        onFocus={() => {
          if (results.length > 0) setOpen(true);
        }}
      />
      {open && (
        <ul className="place-results" role="listbox" id={listId}>
          {busy ? (
            <li className="place-status">
              <span className="spinner" aria-hidden="true" /> {texts.searching}
            </li>
          ) : results.length === 0 ? (
            <li className="place-status">{texts.noResults}</li>
          ) : (
            results.map((row, index) => (
              <li
                key={`${row.label}-${index}`}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={index === active}
                className={`place-result${index === active ? ' is-active' : ''}`}
                onMouseEnter={() => setActive(index)}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => choose(row)}>
                <span className="place-flag" aria-hidden="true">
                  {row.flag}
                </span>
                <span className="place-text">
                  <span className="place-label">{row.label}</span>
                  <span className="place-detail">{row.detail}</span>
                </span>
              </li>
            ))
          )}
        </ul>
      )}
      {pick ? (
        <p className="place-check">
          <CheckIcon size={12} /> {pick.label} · {pick.latitude.toFixed(2)}, {pick.longitude.toFixed(2)}
          {pick.timezone ? ` · ${pick.timezone}` : ''}
        </p>
      ) : value.trim().length >= 2 ? (
        <p className="place-hint">
          <PinIcon size={12} /> {texts.pickHint}
        </p>
      ) : null}
    </div>
  );
}
