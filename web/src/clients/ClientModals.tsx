// Holds the new-client form between openings ("Cancel" keeps what was typed) and the
// edit form of the client being edited; shows whichever modal is open.
import { useEffect, useState } from 'react';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import type { ClientRow } from '../data/types';
import { EMPTY_CLIENT_FORM, formFromClient, type ClientFormFields } from './clientForm';
import { ClientFormModal } from './ClientFormModal';

export type ClientModalState = { kind: 'new' } | { kind: 'edit'; client: ClientRow } | null;

interface ClientModalsProps {
  state: ClientModalState;
  onClose: () => void;
  // After a successful write; the views showing clients fetch their parts again by themselves.
  onSaved: (client: ClientRow) => void;
}

export function ClientModals({ state, onClose, onSaved }: ClientModalsProps) {
  const { language } = useI18n();
  const [newFields, setNewFields] = useState<ClientFormFields>(EMPTY_CLIENT_FORM);
  const [vocabulary, setVocabulary] = useState<string[]>([]);

  // The tag completions: the practice's vocabulary as the core collates it.
  useEffect(() => {
    if (!state) return;
    call<{ tagVocabulary: string[] }>('sidebarClients', { language: language.code }).then(
      (answer) => setVocabulary(answer.tagVocabulary ?? []),
      (error) => console.error('Error loading tags:', error),
    );
  }, [state, language.code]);

  if (state?.kind === 'new') {
    return (
      <ClientFormModal
        mode="new"
        editing={null}
        fields={newFields}
        onFieldsChange={setNewFields}
        tagSuggestions={vocabulary}
        onClose={onClose}
        onSaved={(client) => {
          setNewFields(EMPTY_CLIENT_FORM);
          onSaved(client);
        }}
      />
    );
  }
  if (state?.kind === 'edit') {
    return (
      <EditClientModal
        key={state.client.id}
        client={state.client}
        vocabulary={vocabulary}
        onClose={onClose}
        onSaved={onSaved}
      />
    );
  }
  return null;
}

// Filled from the client once, when it opens.
function EditClientModal({
  client,
  vocabulary,
  onClose,
  onSaved,
}: {
  client: ClientRow;
  vocabulary: string[];
  onClose: () => void;
  onSaved: (client: ClientRow) => void;
}) {
  const [fields, setFields] = useState<ClientFormFields>(() => formFromClient(client));
  return (
    <ClientFormModal
      mode="edit"
      editing={client}
      fields={fields}
      onFieldsChange={setFields}
      tagSuggestions={vocabulary}
      onClose={onClose}
      onSaved={onSaved}
    />
  );
}
