-- Table of conversion formats, built into "DataCnv.s3db" in the program folder.
-- Codigo: file extension in lower case; Descripcion: display text; Code: GPSBabel's format.
-- Each format here reads and writes tracks with GPSBabel 1.8.
CREATE TABLE FormatDesc (
  Codigo      TEXT NOT NULL,
  Descripcion TEXT NOT NULL,
  Code        TEXT NOT NULL
);
INSERT INTO FormatDesc (Codigo, Descripcion, Code) VALUES
  ('gpx',  'GPS Exchange Format (*.GPX)',                  'gpx'),
  ('kml',  'Google Earth Keyhole Markup Language (*.KML)', 'kml'),
  ('plt',  'OziExplorer Track (*.PLT)',                    'ozi'),
  ('tcx',  'Garmin Training Center (*.TCX)',               'gtrnctr'),
  ('gdb',  'Garmin MapSource (*.GDB)',                     'gdb'),
  ('fit',  'Garmin FIT Activity (*.FIT)',                  'garmin_fit'),
  ('nmea', 'NMEA 0183 Sentences (*.NMEA)',                 'nmea'),
  ('igc',  'FAI/IGC Flight Recorder (*.IGC)',              'igc'),
  ('csv',  'Universal CSV (*.CSV)',                        'unicsv'),
  ('gtm',  'GPS TrackMaker (*.GTM)',                       'gtm');
