// The "Add New Session Note" form of the client card. The core picks the package the
// session draws from and reads the fee; the page only holds what is typed.
import { useId, useRef, useState, type FormEvent } from 'react';
import './sessions.css';
import { modelSettingsArgs, NEXT_FOCUS_FAILURE, requireAccessKey, runModelRequest } from '../ai/modelAction';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { CalendarDateInput } from '../ui/CalendarDateInput';
import { CurrencyField } from '../ui/CurrencyField';
import { useSaveAction } from '../ui/useSaveAction';
import { useWrite } from '../data/dataContext';
import { MicIcon, MicOffIcon } from '../ui/sessionIcons';
import { useDictation, type DictationField } from './useDictation';
import { fixedText } from '../shared/fixedTexts';
import { useSessionForm } from './sessionFormState';

interface SessionFormProps {
  clientId: string;
}

function DictationButton({
  field,
  listening,
  onToggle,
}: {
  field: DictationField;
  listening: DictationField | null;
  onToggle: (f: DictationField) => void;
}) {
  const { t } = useI18n();
  const active = listening === field;
  return (
    <button
      type="button"
      className={`dictation-button${active ? ' is-listening' : ''}`}
      data-field={field}
      title={t('voiceDictation')}
      onClick={() => onToggle(field)}>
      {active ? <MicOffIcon size={14} /> : <MicIcon size={14} />}{' '}
      {active ? t('dictationListening') : t('voiceDictation')}
    </button>
  );
}

export function SessionForm({ clientId }: SessionFormProps) {
  const { t, language } = useI18n();
  const write = useWrite();
  const { fields, setFields, resetAfterSave } = useSessionForm();
  const [saving, runSave] = useSaveAction();
  const set = (name: keyof typeof fields) => (value: string) => setFields((f) => ({ ...f, [name]: value }));
  const [suggesting, setSuggesting] = useState(false);
  const topicRef = useRef<HTMLInputElement>(null);
  const headingId = useId();

  // "✨ Suggest": the model proposes the next-session focus from the typed note; the
  // answer replaces the field and is saved only with the session.
  const suggestFocus = async () => {
    if (!(await requireAccessKey(t('apiKeyMissing')))) return;
    if (!fields.notes.trim()) {
      window.alert(fixedText('addNoteFirst', language.code));
      return;
    }
    setSuggesting(true);
    try {
      const answer = await runModelRequest(
        () =>
          call<{ text: string }>('askModel', {
            ...modelSettingsArgs(),
            kind: 'nextFocus',
            clientId,
            topic: fields.topic,
            notes: fields.notes,
            language: language.code,
          }),
        NEXT_FOCUS_FAILURE,
        language.code,
      );
      if (answer) set('focus')(answer.text);
    } finally {
      setSuggesting(false);
    }
  };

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
        clientId,
        session_date: fields.date,
        topic: fields.topic,
        notes: fields.notes,
        next_session_focus: fields.focus,
        fee: fields.fee,
        currency: fields.currency,
        language: language.code,
      });
      resetAfterSave();
      // The pressed button is disabled while saving and lets the focus fall to the page:
      // it goes back to the topic, ready for the next note.
      topicRef.current?.focus();
    });
  };

  return (
    <form className="session-form" id="session-form" aria-labelledby={headingId} onSubmit={submit}>
      <h3 className="serif" id={headingId}>
        {t('addNewSession')}
      </h3>
      <label className="form-field">
        <span>{t('sessionDateLabel')}</span>
        <CalendarDateInput name="session_date" required value={fields.date} onChange={set('date')} />
      </label>
      <label className="form-field">
        <span>{t('sessionTopicLabel')}</span>
        <input
          ref={topicRef}
          type="text"
          name="topic"
          required
          placeholder={t('topicPlaceholder')}
          value={fields.topic}
          onChange={(e) => set('topic')(e.target.value)}
        />
      </label>
      <div className="session-form-row">
        <label className="form-field">
          <span>{t('feePlaceholder')}</span>
          <input
            type="number"
            name="fee"
            required
            placeholder="120"
            value={fields.fee}
            onChange={(e) => set('fee')(e.target.value)}
          />
        </label>
        <CurrencyField value={fields.currency} onChange={set('currency')} />
      </div>
      <div className="form-field">
        <div className="form-field-head">
          <label htmlFor="session-notes">{t('sessionNotesLabel')}</label>
          <DictationButton field="notes" listening={dictation.listening} onToggle={dictation.toggle} />
        </div>
        <textarea
          id="session-notes"
          name="notes"
          rows={8}
          placeholder={t('notesPlaceholder')}
          value={fields.notes}
          onChange={(e) => set('notes')(e.target.value)}
        />
      </div>
      <div className="form-field">
        <div className="form-field-head">
          <label htmlFor="session-focus">{t('nextSessionReminder')}</label>
          <span className="form-field-actions">
            <button type="button" className="suggest-button" disabled={suggesting} onClick={() => void suggestFocus()}>
              {suggesting ? t('interpreting') : t('suggestFocusBtn')}
            </button>
            <DictationButton field="focus" listening={dictation.listening} onToggle={dictation.toggle} />
          </span>
        </div>
        <textarea
          id="session-focus"
          name="next_session_focus"
          rows={2}
          placeholder={t('reminderPlaceholder')}
          value={fields.focus}
          onChange={(e) => set('focus')(e.target.value)}
        />
      </div>
      <button type="submit" className="button-primary" disabled={saving}>
        {t('saveSession')}
      </button>
    </form>
  );
}
