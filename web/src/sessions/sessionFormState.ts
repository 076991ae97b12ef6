// The new-session form belongs to the workspace, not to one client: it keeps what was
// typed while the user switches clients or returns to the dashboard.
import { useCallback, useState } from 'react';
import { DEFAULT_CURRENCY } from '../shared/currencies';
import { todayLocalDate } from '../shared/calendarDay';

export interface SessionFormFields {
  date: string;
  topic: string;
  notes: string;
  focus: string;
  fee: string;
  currency: string;
}

let kept: SessionFormFields | null = null;

// The currency chosen in the form now; the dashboard writes "no revenue" with it.
export function formCurrency(): string {
  return kept?.currency ?? DEFAULT_CURRENCY;
}

function initialFields(): SessionFormFields {
  return { date: todayLocalDate(), topic: '', notes: '', focus: '', fee: '120', currency: DEFAULT_CURRENCY };
}

export function useSessionForm() {
  const [fields, setFieldsState] = useState<SessionFormFields>(() => kept ?? initialFields());

  const setFields = useCallback((update: (current: SessionFormFields) => SessionFormFields) => {
    setFieldsState((current) => {
      kept = update(current);
      return kept;
    });
  }, []);

  // After a save: a fresh date and empty texts; the fee and currency stay.
  const resetAfterSave = useCallback(() => {
    setFields((current) => ({ ...initialFields(), fee: current.fee, currency: current.currency }));
  }, [setFields]);

  return { fields, setFields, resetAfterSave };
}
