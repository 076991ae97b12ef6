// How the core reads a birth time in its zone: once, or skipped or repeated by a clock
// change, with the instants it may mean. Asked again whenever the date, time, zone or pick
// changes; an answer overtaken by a newer question is dropped.
import { useEffect, useState } from 'react';
import { call } from '../data/api';

export interface ReadInstant {
  offsetSeconds: number;
  offset: string; // "+01:00"
  utc: string;
  utcTime: string; // "00:30"
}

export interface BirthTimeReading {
  kind: 'regular' | 'skipped' | 'repeated';
  candidates: ReadInstant[];
  rule: ReadInstant;
  used: ReadInstant;
  picked: boolean;
}

export function useBirthTimeReading(
  date: string,
  time: string,
  zone: string,
  offset: number | null,
): BirthTimeReading | null {
  const [reading, setReading] = useState<BirthTimeReading | null>(null);
  useEffect(() => {
    let current = true;
    if (!date || !/^\d{2}:\d{2}/.test(time)) {
      setReading(null);
      return;
    }
    call<BirthTimeReading>('readBirthTime', {
      birth_date: date,
      birth_time: time,
      timezone: zone,
      birth_utc_offset: offset,
    })
      .then((answer) => current && setReading(answer))
      .catch(() => current && setReading(null));
    return () => {
      current = false;
    };
  }, [date, time, zone, offset]);
  return reading;
}
