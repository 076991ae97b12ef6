// Relocating a chart: pick a city; the planets stay, the angles and houses are cast anew.
import { useState } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { PlaceSearch } from '../places/PlaceSearch';
import type { PlacePick } from '../places/placeTypes';
import { Modal } from '../ui/Modal';

interface Props {
  onDraw: (place: { latitude: number; longitude: number; label: string }) => void;
  onClose: () => void;
}

export function RelocationDialog({ onDraw, onClose }: Props) {
  const { t, language } = useI18n();
  const [text, setText] = useState('');
  const [pick, setPick] = useState<PlacePick | null>(null);
  return (
    <Modal id="relocation" title={t('relocationTitle')} width={448} closeLabel={t('cancel')} onClose={onClose}>
      <div className="relocation-dialog">
        <p className="chart-panel-note">{t('relocationHint')}</p>
        <PlaceSearch
          id="relocation-place"
          value={text}
          onValueChange={setText}
          pick={pick}
          onPickChange={setPick}
          language={language.code}
          texts={{
            placeholder: t('birthPlacePlaceholder'),
            searching: t('birthPlaceSearching'),
            noResults: t('birthPlaceNoResults'),
            pickHint: t('birthPlacePickHint'),
          }}
        />
        <div className="relocation-actions">
          <button
            type="button"
            className="button-primary"
            disabled={!pick}
            onClick={() => pick && onDraw({ latitude: pick.latitude, longitude: pick.longitude, label: pick.label })}>
            {t('relocationDraw')}
          </button>
        </div>
      </div>
    </Modal>
  );
}
