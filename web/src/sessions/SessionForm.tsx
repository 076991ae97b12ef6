// The "Add New Session Note" form of the client card. The core picks the package the
// session draws from and reads the fee; the page only holds what is typed.
import type { FormEvent } from 'react';
import './sessions.css';
import { useI18n } from '../i18n/I18nContext';
import { CurrencyField } from '../settings/CurrencyField';
import { useSaveAction } from '../ui/useSaveAction';
import { useWrite } from '../workspace/dataContext';
import { MicIcon, MicOffIcon } from './sessionIcons';
import { useDictation, type DictationField } from './useDictation';
import { useSessionForm } from './sessionFormState';

interface SessionFormProps {
  clientId: string;
}

function DictationButton({ field, listening, onToggle }: { field: DictationField; listening: DictationField | null; onToggle: (f: DictationField) => void }) {
  const { t } = useI18n();
  const active = listening === field;
  return (
    <button type="button" className={`dictation-button${active ? ' is-listening' : ''}`} data-field={field}
      title={t('voiceDictation')} onClick={() => onToggle(field)}>
      {active ? <MicOffIcon size={14} /> : <MicIcon size={14} />} {active ? t('dictationListening') : t('voiceDictation')}
    </button>
  );
}

export function SessionForm({ clientId }: SessionFormProps) {
  const { t, language } = useI18n();
  const write = useWrite();
  const { fields, setFields, resetAfterSave } = useSessionForm();
  const [saving, runSave] = useSaveAction();
  const set = (name: keyof typeof fields) => (value: string) => setFields((f) => ({ ...f, [name]: value }));

  const dictation = useDictation(language.code, (field, text) => {
    const key = field === 'notes' ? 'notes' : 'focus';
    setFields((f) => ({ ...f, [key]: f[key] ? `${f[key]} ${text}` : text }));
  });

  // The history and the packages block show the new session by themselves: the write
  // moves the sessions' version on. A fee the core refuses comes back with its reason in
  // the UI language, shown by the save.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void runSave(async () => {
      await write('logSession', {
        clientId, session_date: fields.date, topic: fields.topic, notes: fields.notes,
        next_session_focus: fields.focus, fee: fields.fee, currency: fields.currency, language: language.code,
      });
      resetAfterSave();
    });
  };

  return (
    <form className="session-form" onSubmit={submit}>
      <h3 className="serif">{t('addNewSession')}</h3>
      <label className="form-field">
        <span>{t('sessionDateLabel')}</span>
        <input type="date" name="session_date" required value={fields.date} onChange={(e) => set('date')(e.target.value)} />
      </label>
      <label className="form-field">
        <span>{t('sessionTopicLabel')}</span>
        <input type="text" name="topic" required placeholder={t('topicPlaceholder')} value={fields.topic}
          onChange={(e) => set('topic')(e.target.value)} />
      </label>
      <div className="session-form-row">
        <label className="form-field">
          <span>{t('feePlaceholder')}</span>
          <input type="number" name="fee" required placeholder="120" value={fields.fee} onChange={(e) => set('fee')(e.target.value)} />
        </label>
        <CurrencyField value={fields.currency} onChange={set('currency')} />
      </div>
      <div className="form-field">
        <div className="form-field-head">
          <label htmlFor="session-notes">{t('sessionNotesLabel')}</label>
          <DictationButton field="notes" listening={dictation.listening} onToggle={dictation.toggle} />
        </div>
        <textarea id="session-notes" name="notes" rows={8} placeholder={t('notesPlaceholder')} value={fields.notes}
          onChange={(e) => set('notes')(e.target.value)} />
      </div>
      <div className="form-field">
        <div className="form-field-head">
          <label htmlFor="session-focus">{t('nextSessionReminder')}</label>
          {/* Asks the model for a focus line; wired with the model features. */}
          <button type="button" className="suggest-button" disabled>{t('suggestFocusBtn')}</button>
          <DictationButton field="focus" listening={dictation.listening} onToggle={dictation.toggle} />
        </div>
        <textarea id="session-focus" name="next_session_focus" rows={2} placeholder={t('reminderPlaceholder')}
          value={fields.focus} onChange={(e) => set('focus')(e.target.value)} />
      </div>
      <button type="submit" className="button-primary" disabled={saving}>{t('saveSession')}</button>
    </form>
  );
}
