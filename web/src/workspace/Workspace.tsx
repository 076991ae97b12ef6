// The one screen: sidebar, main area (dashboard or client card), modals and the
// scroll-to-top control. Holds view state only; data and rules come from the core.
import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../api/api';
import { useI18n } from '../i18n/I18nContext';
import { loadAspectDefs, type AspectDef } from '../settings/chartSettings';
import { loadPreferences, storePreference } from '../settings/preferences';
import { draftFromPreferences, INITIAL_DRAFT, type SettingsDraft } from '../settings/settingsDraft';
import { ClientCardHeader } from '../clients/ClientCardHeader';
import { ClientModals, type ClientModalState } from '../clients/ClientModals';
import { BirthPlaceReviewModal } from '../places/BirthPlaceReviewModal';
import { ClientCardSlot } from './ClientCardSlot';
import { Dashboard } from './Dashboard';
import type { ModalId } from './modalStack';
import { PrivacyModal } from './PrivacyModal';
import { ScrollToTopButton } from './ScrollToTopButton';
import { Sidebar } from './Sidebar';
import { useWorkspaceData } from './useWorkspaceData';

export function Workspace() {
  const { language, switchLanguage } = useI18n();
  const { data, selectedClient, reload, selectClient, returnToDashboard } = useWorkspaceData();
  const [settings, setSettings] = useState<SettingsDraft>(INITIAL_DRAFT);
  const [aspectDefs, setAspectDefs] = useState<AspectDef[]>([]);
  const [openModals, setOpenModals] = useState<Set<ModalId>>(new Set());
  const [, setDismissedOps] = useState<Record<string, string>>({});
  const [preferencesState, setPreferencesState] = useState<'pending' | 'loaded' | 'failed'>('pending');
  const mainRef = useRef<HTMLElement>(null);
  const [clientModal, setClientModal] = useState<ClientModalState>(null);
  const [tagFilter, setTagFilter] = useState('');

  const openModal = useCallback((id: ModalId) => setOpenModals((open) => new Set(open).add(id)), []);
  const closeModal = useCallback((id: ModalId) => setOpenModals((open) => {
    const next = new Set(open);
    next.delete(id);
    return next;
  }), []);

  // Start-up: preferences first (language, settings), then the data as soon as the
  // core has the database open; the transit refresh runs beside the load.
  useEffect(() => {
    let cancelled = false;
    (async () => {
      try {
        const prefs = await loadPreferences();
        if (cancelled) return;
        setSettings(draftFromPreferences(prefs));
        setDismissedOps(prefs['orbisk-dismissed-ops'] ?? {});
        if (prefs['orbisk-lang']) await switchLanguage(prefs['orbisk-lang']);
        if (!cancelled) setPreferencesState('loaded');
      } catch (error) {
        console.error('Error loading preferences:', error);
        if (!cancelled) setPreferencesState('failed');
      }
    })();
    loadAspectDefs().then((defs) => !cancelled && setAspectDefs(defs), (error) => console.error('Error loading aspect table:', error));
    void reload();
    call('refreshAlerts').catch((error) => console.error('Error refreshing alerts:', error));
    return () => { cancelled = true; };
  }, [reload, switchLanguage]);

  const chooseLanguage = useCallback(async (code: string) => {
    await switchLanguage(code);
    storePreference('orbisk-lang', code).catch((error) => console.error('Error saving language:', error));
  }, [switchLanguage]);

  return (
    <div className="workspace" lang={language.code} data-preferences={preferencesState}>
      <Sidebar
        data={data}
        selectedClientId={selectedClient?.id ?? null}
        onSelectClient={selectClient}
        onChooseLanguage={chooseLanguage}
        onOpenPrivacy={() => openModal('privacy')}
        settings={settings}
        onSettingsChange={setSettings}
        aspectDefs={aspectDefs}
        tagFilter={tagFilter}
        onTagFilterChange={setTagFilter}
        onNewClient={() => setClientModal({ kind: 'new' })}
        onReviewBirthPlaces={() => openModal('birthPlaceReview')}
        onLocationsResolved={reload}
      />
      <main className="main-area" ref={mainRef}>
        {selectedClient ? (
          <ClientCardSlot client={selectedClient}
            header={<ClientCardHeader client={selectedClient} onEdit={(client) => setClientModal({ kind: 'edit', client })}
              onChanged={reload} onTagFilter={setTagFilter}
              onDeleted={() => { returnToDashboard(); void reload(); }} />}
            version={data} onChanged={reload} onReturn={returnToDashboard} />
        ) : (
          <Dashboard stats={data.stats} />
        )}
      </main>
      {openModals.has('privacy') && (
        <PrivacyModal astrologerName={settings.astrologerName} onClose={() => closeModal('privacy')} />
      )}
      <ClientModals state={clientModal} onClose={() => setClientModal(null)}
        onSaved={() => { setClientModal(null); void reload(); }} />
      {openModals.has('birthPlaceReview') && (
        <BirthPlaceReviewModal onClose={() => closeModal('birthPlaceReview')} onSaved={reload}
          onOpenCard={(client) => { closeModal('birthPlaceReview'); selectClient(client); }} />
      )}
      <ScrollToTopButton mainArea={mainRef} />
    </div>
  );
}
