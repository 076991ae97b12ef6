// The new-client and edit-client modals: one two-column form, the place search for the
// birth place and the tag input. The core checks the mandatory fields and writes the row.
import { useCallback } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { PlaceSearch } from '../places/PlaceSearch';
import { Modal } from '../ui/Modal';
import { CalendarDateInput } from '../ui/CalendarDateInput';
import { TimeOfDayInput } from '../ui/TimeOfDayInput';
import { useSaveAction } from '../ui/useSaveAction';
import { useWrite } from '../data/dataContext';
import { CLIENT_NAME_MAX_CHARACTERS } from '../data/limits';
import type { ClientRow } from '../data/types';
import type { ClientFormFields } from './clientForm';
import { BirthTimeNotice } from './BirthTimeNotice';
import { TagInput } from './TagInput';
import './clients.css';

interface ClientFormModalProps {
  mode: 'new' | 'edit';
  editing: ClientRow | null;
  fields: ClientFormFields;
  onFieldsChange: (update: (fields: ClientFormFields) => ClientFormFields) => void;
  tagSuggestions: string[];
  onClose: () => void;
  onSaved: (client: ClientRow) => void;
}

export function ClientFormModal({
  mode,
  editing,
  fields,
  onFieldsChange,
  tagSuggestions,
  onClose,
  onSaved,
}: ClientFormModalProps) {
  const { t, language } = useI18n();
  const write = useWrite();
  const [busy, runSave] = useSaveAction();
  // A new birth date, time or place asks again which instant a clock change means.
  const set = <K extends keyof ClientFormFields>(key: K, value: ClientFormFields[K]) =>
    onFieldsChange((f) => ({
      ...f,
      [key]: value,
      ...((key === 'birth_date' || key === 'birth_time' || key === 'pick') && f[key] !== value
        ? { birth_utc_offset: null }
        : {}),
    }));
  const pickOffset = useCallback(
    (offset: number | null) => onFieldsChange((f) => ({ ...f, birth_utc_offset: offset })),
    [onFieldsChange],
  );

  // Missing mandatory fields come back as the core's message, shown like any failure.
  const submit = (event: React.FormEvent) => {
    event.preventDefault();
    void runSave(async () => {
      const args = { ...fields, language: language.code, ...(mode === 'edit' && editing ? { id: editing.id } : {}) };
      const reply = await write<{ client: ClientRow }>(mode === 'new' ? 'addClient' : 'updateClient', args);
      onSaved(reply.client);
    });
  };

  const field = (id: string, label: string, input: React.ReactNode, fullWidth = false) => (
    <label htmlFor={id} className={fullWidth ? 'full-width' : undefined}>
      {label}
      {input}
    </label>
  );

  return (
    <Modal
      id={mode === 'new' ? 'newClient' : 'editClient'}
      title={mode === 'new' ? t('newAstroCard') : t('editClientTitle')}
      width={672}
      enlargeable
      closeLabel={t('cancel')}
      onClose={onClose}>
      <form className="client-form" onSubmit={submit} noValidate aria-busy={busy}>
        {field(
          'client-name',
          t('nameSurname'),
          <input
            id="client-name"
            type="text"
            maxLength={CLIENT_NAME_MAX_CHARACTERS}
            value={fields.name}
            placeholder={t('phName')}
            onChange={(e) => set('name', e.target.value)}
          />,
        )}
        {field(
          'client-birth-date',
          t('birthDate'),
          <CalendarDateInput id="client-birth-date" value={fields.birth_date} onChange={(v) => set('birth_date', v)} />,
        )}
        {field(
          'client-birth-time',
          t('birthTime'),
          <TimeOfDayInput id="client-birth-time" value={fields.birth_time} onChange={(v) => set('birth_time', v)} />,
        )}
        <div className="client-form-place">
          <label htmlFor="client-birth-place">{t('birthPlace')}</label>
          <PlaceSearch
            id="client-birth-place"
            value={fields.birth_place}
            onValueChange={(v) => set('birth_place', v)}
            pick={fields.pick}
            onPickChange={(p) => set('pick', p)}
            language={language.code}
            required
            texts={{
              placeholder: t('birthPlacePlaceholder'),
              searching: t('birthPlaceSearching'),
              noResults: t('birthPlaceNoResults'),
              pickHint: t('birthPlacePickHint'),
            }}
          />
        </div>
        <BirthTimeNotice
          date={fields.birth_date}
          time={fields.birth_time}
          zone={fields.pick?.timezone ?? ''}
          offset={fields.birth_utc_offset}
          onPick={pickOffset}
        />
        {field(
          'client-email',
          t('email'),
          <input
            id="client-email"
            type="email"
            value={fields.email}
            placeholder={t('phEmail')}
            onChange={(e) => set('email', e.target.value)}
          />,
        )}
        {field(
          'client-phone',
          t('phone'),
          <input
            id="client-phone"
            type="tel"
            value={fields.phone}
            placeholder={t('phPhone')}
            onChange={(e) => set('phone', e.target.value)}
          />,
        )}
        {field(
          'client-referral',
          t('referral'),
          <input
            id="client-referral"
            type="text"
            value={fields.referral_source}
            placeholder={t('phReferral')}
            onChange={(e) => set('referral_source', e.target.value)}
          />,
          true,
        )}
        <div className="full-width">
          <span className="field-label">{t('tagsLabel')}</span>
          <TagInput
            tags={fields.tags}
            onChange={(tags) => set('tags', tags)}
            placeholder={t('tagsPlaceholder')}
            suggestions={tagSuggestions}
          />
        </div>
        <div className="client-form-actions">
          <button type="submit" className="button-primary" disabled={busy}>
            {mode === 'new' ? t('saveClient') : t('saveChanges')}
          </button>
        </div>
      </form>
    </Modal>
  );
}
