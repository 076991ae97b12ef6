// Choosing the second person of a synastry or composite: every other client, in the
// workspace's list order, with the birth date.
import { useEffect, useState } from 'react';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { formatCalendarDate } from '../i18n/dates';
import { Modal } from '../ui/Modal';
import type { ClientRow } from '../data/types';
import type { PickerMode } from './chartDialogTypes';

const BIRTH_DATE: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short', year: 'numeric' };

// One other client as the core lists them.
export interface Choice {
  id: string;
  name: string;
  birth_date: string | null;
}

interface Props {
  first: ClientRow;
  mode: PickerMode;
  onChoose: (other: Choice) => void;
  onClose: () => void;
}

export function SecondPersonPicker({ first, mode, onChoose, onClose }: Props) {
  const { t, language } = useI18n();
  const [others, setOthers] = useState<Choice[] | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    let cancelled = false;
    call<{ clients: Choice[] }>('secondPersonChoices', { clientId: first.id })
      .then((r) => {
        if (!cancelled) setOthers(r.clients);
      })
      .catch((error) => {
        if (!cancelled) setProblem(error instanceof Error ? error.message : String(error));
      });
    return () => {
      cancelled = true;
    };
  }, [first.id]);

  const title = `${t('synastryPick')} · ${mode === 'composite' ? t('compositeBtn') : t('synastryBtn')}`;
  return (
    <Modal id="secondPerson" title={title} width={384} closeLabel={t('dismiss')} onClose={onClose}>
      <div className="second-person">
        <p className="second-person-first">{first.name} ✦ ?</p>
        {problem && (
          <p className="chart-load-problem" role="alert">
            {problem}
          </p>
        )}
        {others && others.length === 0 && <p className="chart-panel-note">{t('synastryNeedTwo')}</p>}
        {others && others.length > 0 && (
          <div className="second-person-list">
            {others.map((c) => (
              <button key={c.id} type="button" className="second-person-choice" onClick={() => onChoose(c)}>
                <span className="second-person-name">{c.name}</span>
                <span className="second-person-date">
                  {formatCalendarDate(c.birth_date, language.localeTag, BIRTH_DATE)}
                </span>
              </button>
            ))}
          </div>
        )}
      </div>
    </Modal>
  );
}
