/* Demo data for a fresh correspondence database.

   EXECUTE PROCEDURE DEMO_FILL(N, SEED);

   fills the reference books (departments, employees, addressees,
   nomenclature of cases with its tree, organisation structure) and
   registers N documents, incoming and outgoing, dated
   over the last two years up to today, with executors, resolutions,
   control dates, movements, acquaintance lists, approvals, stamps and
   further addressees.

   A book that already has rows is left as it is and its rows are used
   for the documents, so DEMO_FILL can be called again to add documents.
   The result depends only on N, SEED and the current date: the random
   numbers come from a small generator of our own (Park-Miller, 31 bit).
   Registration numbers are drawn from the same counters that
   ADDVXOD / ADDISXOD use, so registration continues after them.

   Speed: the fill is bound by the engine's inserts. On a database with
   forced writes a million documents take about six minutes; with forced
   writes off (gfix -write async while filling) and the secondary indexes
   of the document tables switched off around the call (DEMO_INDEXES
   below) it goes much faster.

   The books every new database starts with (kinds of documents and of
   correspondence, standard resolutions, positions, stamps) come from
   seed/starting_books.sql, which runs before this script.

   drop_demo.sql removes everything this script creates. */

CREATE GLOBAL TEMPORARY TABLE DEMO_LIST (
  KIND  SMALLINT NOT NULL,
  POS   INTEGER NOT NULL,
  ID    INTEGER,
  ID2   INTEGER,
  TXT   VARCHAR(512),
  TXT2  VARCHAR(120),
  CONSTRAINT PK_DEMO_LIST PRIMARY KEY (KIND, POS)
) ON COMMIT DELETE ROWS;

/* incoming documents waiting for the outgoing answer that removes
   them from control. SKEY orders them by the day of the answer and then
   by arrival; the generator walks SKEY upwards and never deletes, so the
   index it reads holds no dead entries. */
CREATE GLOBAL TEMPORARY TABLE DEMO_PENDING (
  ID        INTEGER NOT NULL,
  SKEY      BIGINT NOT NULL,
  DUE       DATE NOT NULL,
  ID_REG    INTEGER,
  ID_VXOD   INTEGER,
  NDOC      INTEGER,
  N_ISX     VARCHAR(50),
  DAT_ISX   DATE,
  ADRESAT   VARCHAR(256),
  ISPOLN    INTEGER,
  ID_PODR   INTEGER,
  AUTOR_RES INTEGER,
  N_DELO    VARCHAR(20),
  CONSTRAINT PK_DEMO_PENDING PRIMARY KEY (ID)
) ON COMMIT DELETE ROWS;

CREATE UNIQUE INDEX DEMO_PENDING_SKEY ON DEMO_PENDING (SKEY);

CREATE EXCEPTION DEMO_NO_DATA 'Нет сотрудников для регистрации демонстрационных документов';

COMMIT;

SET TERM ^ ;

/* Splits LIST at '|' into rows (KIND, POS 0..CNT-1, TXT) of DEMO_LIST. */
CREATE OR ALTER PROCEDURE DEMO_LOAD_LIST (KIND SMALLINT, LIST VARCHAR(16000))
RETURNS (CNT INTEGER)
AS
  DECLARE VARIABLE P INTEGER;
  DECLARE VARIABLE W VARCHAR(512);
BEGIN
  CNT = 0;
  DELETE FROM DEMO_LIST WHERE KIND = :KIND;
  WHILE (CHAR_LENGTH(LIST) > 0) DO
  BEGIN
    P = POSITION('|' IN LIST);
    IF (P = 0) THEN
    BEGIN
      W = LIST;
      LIST = '';
    END
    ELSE
    BEGIN
      W = SUBSTRING(LIST FROM 1 FOR P - 1);
      LIST = SUBSTRING(LIST FROM P + 1);
    END
    W = TRIM(W);
    IF (CHAR_LENGTH(W) > 0) THEN
    BEGIN
      INSERT INTO DEMO_LIST (KIND, POS, TXT) VALUES (:KIND, :CNT, :W);
      CNT = CNT + 1;
    END
  END
END^

/* "Иванов" -> "Иванову", "Иванова" -> "Ивановой"; other endings unchanged */
CREATE OR ALTER PROCEDURE DEMO_DATIVE (FAM VARCHAR(60), NAME VARCHAR(60), OTCH VARCHAR(60))
RETURNS (RESULT VARCHAR(120))
AS
  DECLARE VARIABLE F VARCHAR(60);
  DECLARE VARIABLE E3 VARCHAR(3);
  DECLARE VARIABLE E2 VARCHAR(2);
BEGIN
  F = TRIM(COALESCE(FAM, ''));
  E3 = RIGHT(F, 3);
  E2 = RIGHT(F, 2);
  IF (E3 IN ('ова', 'ева', 'ина', 'ына')) THEN
    F = LEFT(F, CHAR_LENGTH(F) - 1) || 'ой';
  ELSE IF (E2 IN ('ов', 'ев', 'ин', 'ын')) THEN
    F = F || 'у';
  RESULT = F;
  IF (CHAR_LENGTH(TRIM(COALESCE(NAME, ''))) > 0) THEN
    RESULT = RESULT || ' ' || LEFT(TRIM(NAME), 1) || '.';
  IF (CHAR_LENGTH(TRIM(COALESCE(OTCH, ''))) > 0) THEN
    RESULT = RESULT || LEFT(TRIM(OTCH), 1) || '.';
END^

/* Puts postage stamps on outgoing document ID_REG: the main stamp of
   the rate (two of them on a registered letter) and now and then a small
   one to make the rate up. Stamps come from pool 39 (key, face value in
   kopecks in ID2), ordered by face value. Returns the generator state and
   the total cost. */
CREATE OR ALTER PROCEDURE DEMO_STAMPS (ID_REG INTEGER, KLASS VARCHAR(1), NMK INTEGER, S BIGINT)
RETURNS (S_OUT BIGINT, TOTAL NUMERIC(18,2))
AS
  DECLARE VARIABLE M_POS INTEGER;
  DECLARE VARIABLE M_ID INTEGER;
  DECLARE VARIABLE M_SUMM NUMERIC(18,2);
  DECLARE VARIABLE M_KOL SMALLINT;
BEGIN
  TOTAL = 0;
  S_OUT = S;
  IF (NMK > 0) THEN
  BEGIN
    S_OUT = MOD(S_OUT * 48271, 2147483647);
    M_POS = MAXVALUE((NMK * 3) / 4 - MOD(S_OUT, 2), 0);
    M_KOL = IIF(KLASS = 'R', 2, 1);
    SELECT ID, ID2 / 100.00 FROM DEMO_LIST WHERE KIND = 39 AND POS = :M_POS INTO :M_ID, :M_SUMM;
    INSERT INTO MARK (ID, ID_REG, ID_MARK, SUMM, KOL)
      VALUES (GEN_ID(GEN_MARK_ID, 1), :ID_REG, :M_ID, :M_SUMM, :M_KOL);
    TOTAL = TOTAL + M_SUMM * M_KOL;
    IF (MOD(S_OUT / 2, 2) = 0 AND NMK > 1) THEN
    BEGIN
      M_POS = MAXVALUE(NMK / 3 - MOD(S_OUT / 4, 2), 0);
      M_KOL = 1 + MOD(S_OUT / 8, 2);
      SELECT ID, ID2 / 100.00 FROM DEMO_LIST WHERE KIND = 39 AND POS = :M_POS INTO :M_ID, :M_SUMM;
      INSERT INTO MARK (ID, ID_REG, ID_MARK, SUMM, KOL)
        VALUES (GEN_ID(GEN_MARK_ID, 1), :ID_REG, :M_ID, :M_SUMM, :M_KOL);
      TOTAL = TOTAL + M_SUMM * M_KOL;
    END
  END
END^

/* Fills the empty reference books and loads the pools the document
   generator draws from (DEMO_LIST kinds 10.. and 30..). */
CREATE OR ALTER PROCEDURE DEMO_BOOKS (SEED INTEGER)
AS
  DECLARE VARIABLE S BIGINT;
  DECLARE VARIABLE TODAY DATE;
  DECLARE VARIABLE D0 DATE;
  DECLARE VARIABLE D1 DATE;
  DECLARE VARIABLE D2 DATE;
  DECLARE VARIABLE D3 DATE;
  DECLARE VARIABLE CNT INTEGER;
  DECLARE VARIABLE K INTEGER;
  DECLARE VARIABLE J INTEGER;
  DECLARE VARIABLE P INTEGER;
  DECLARE VARIABLE X INTEGER;
  DECLARE VARIABLE Y INTEGER;
  DECLARE VARIABLE Z INTEGER;
  DECLARE VARIABLE ROOT_ID INTEGER;
  DECLARE VARIABLE NODE_ID INTEGER;
  DECLARE VARIABLE OWN_ADR INTEGER;
  DECLARE VARIABLE N_DEPT INTEGER;
  DECLARE VARIABLE N_POS INTEGER;
  DECLARE VARIABLE N_REG INTEGER;
  DECLARE VARIABLE N_STREET INTEGER;
  DECLARE VARIABLE N_SUR INTEGER;
  DECLARE VARIABLE N_MNAME INTEGER;
  DECLARE VARIABLE N_FNAME INTEGER;
  DECLARE VARIABLE N_PATR INTEGER;
  DECLARE VARIABLE N_ROOT INTEGER;
  DECLARE VARIABLE N_SUFF INTEGER;
  DECLARE VARIABLE T VARCHAR(512);
  DECLARE VARIABLE T2 VARCHAR(512);
  DECLARE VARIABLE T3 VARCHAR(512);
  DECLARE VARIABLE REG VARCHAR(100);
  DECLARE VARIABLE CITY VARCHAR(60);
  DECLARE VARIABLE ZIP VARCHAR(10);
  DECLARE VARIABLE ADRESS VARCHAR(250);
  DECLARE VARIABLE FAM VARCHAR(40);
  DECLARE VARIABLE NAM VARCHAR(40);
  DECLARE VARIABLE OTC VARCHAR(40);
  DECLARE VARIABLE G CHAR(1);
  DECLARE VARIABLE DEPT INTEGER;
  DECLARE VARIABLE DOLG INTEGER;
  DECLARE VARIABLE DOLG0 INTEGER;
  DECLARE VARIABLE NOM VARCHAR(20);
BEGIN
  S = MOD(ABS(COALESCE(SEED, 0)), 2147483646) + 1;
  TODAY = CURRENT_DATE;
  D0 = CAST((EXTRACT(YEAR FROM TODAY) - 2) || '-01-01' AS DATE);

  /* ---- departments --------------------------------------------- */
  IF (NOT EXISTS (SELECT 1 FROM SP_PODRAZDELEN)) THEN
  BEGIN
    EXECUTE PROCEDURE DEMO_LOAD_LIST (1,
      'Руководство|Канцелярия|Бухгалтерия|Юридический отдел|Отдел кадров|' ||
      'Планово-экономический отдел|Отдел материально-технического снабжения|' ||
      'Отдел продаж|Производственно-технический отдел|Отдел информационных технологий|' ||
      'Служба безопасности|Административно-хозяйственный отдел|' ||
      'Отдел охраны труда и промышленной безопасности|Отдел капитального строительства')
      RETURNING_VALUES :CNT;
    FOR SELECT TXT FROM DEMO_LIST WHERE KIND = 1 ORDER BY POS INTO :T DO
      INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (GEN_ID(GEN_SP_PODRAZDELEN_ID, 1), :T);
  END
  DELETE FROM DEMO_LIST WHERE KIND = 10;
  K = 0;
  FOR SELECT ID FROM SP_PODRAZDELEN ORDER BY ID INTO :X DO
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, ID) VALUES (10, :K, :X);
    K = K + 1;
  END
  N_DEPT = K;

  /* ---- positions: the starting books' (seed/starting_books.sql) -- */
  DELETE FROM DEMO_LIST WHERE KIND = 11;
  K = 0;
  FOR SELECT ID FROM SP_DOLGNOST ORDER BY ID INTO :X DO
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, ID) VALUES (11, :K, :X);
    K = K + 1;
  END
  N_POS = K;

  /* ---- addressees: our organisation first, then authorities and
          companies of the region ---------------------------------- */
  EXECUTE PROCEDURE DEMO_LOAD_LIST (2,
    'Самарской области;Самара;443|Саратовской области;Саратов;410|' ||
    'Ульяновской области;Ульяновск;432|Пензенской области;Пенза;440|' ||
    'Оренбургской области;Оренбург;460|Нижегородской области;Нижний Новгород;603|' ||
    'Кировской области;Киров;610|Тамбовской области;Тамбов;392')
    RETURNING_VALUES :N_REG;
  EXECUTE PROCEDURE DEMO_LOAD_LIST (4,
    'Ленина|Советская|Гагарина|Мира|Куйбышева|Садовая|Молодогвардейская|Победы|' ||
    'Кирова|Пушкина|Чапаева|Революционная|Промышленная|Заводская|Октябрьская|' ||
    'Лесная|Набережная|Циолковского|Дзержинского|Фрунзе|Полевая|Степана Разина')
    RETURNING_VALUES :N_STREET;
  IF (NOT EXISTS (SELECT 1 FROM SP_ADRESAT)) THEN
  BEGIN
    T = NULL;
    SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'Name_Org' INTO :T;
    IF (CHAR_LENGTH(TRIM(COALESCE(T, ''))) = 0) THEN
      T = 'ООО "Организация"';
    OWN_ADR = GEN_ID(GEN_SP_ADRESAT_ID, 1);
    INSERT INTO SP_ADRESAT (ID, ADR, ADR_SMALL, ADRESS)
      VALUES (:OWN_ADR, :T, LEFT(:T, 100), '443001, г. Самара, ул. Ленина, д. 1');

    /* authorities: every template for every region */
    EXECUTE PROCEDURE DEMO_LOAD_LIST (3,
      'Управление Федеральной налоговой службы по {R};УФНС России по {S}|' ||
      'Прокуратура {R};Прокуратура {S}|' ||
      'Министерство строительства {R};Минстрой {S}|' ||
      'Главное управление МЧС России по {R};ГУ МЧС России по {S}|' ||
      'Государственная инспекция труда в {R};ГИТ в {S}|' ||
      'Арбитражный суд {R};АС {S}|' ||
      'Территориальный фонд обязательного медицинского страхования {R};ТФОМС {S}|' ||
      'Министерство промышленности и торговли {R};Минпромторг {S}')
      RETURNING_VALUES :CNT;
    FOR SELECT TXT FROM DEMO_LIST WHERE KIND = 3 ORDER BY POS INTO :T DO
    BEGIN
      P = POSITION(';' IN T);
      T2 = SUBSTRING(T FROM 1 FOR P - 1);
      T3 = SUBSTRING(T FROM P + 1);
      K = 0;
      WHILE (K < N_REG) DO
      BEGIN
        SELECT TXT FROM DEMO_LIST WHERE KIND = 2 AND POS = :K INTO :REG;
        P = POSITION(';' IN REG);
        CITY = SUBSTRING(REG FROM P + 1);
        REG = SUBSTRING(REG FROM 1 FOR P - 1);
        P = POSITION(';' IN CITY);
        ZIP = SUBSTRING(CITY FROM P + 1);
        CITY = SUBSTRING(CITY FROM 1 FOR P - 1);
        S = MOD(S * 48271, 2147483647);
        SELECT TXT FROM DEMO_LIST WHERE KIND = 4 AND POS = MOD(:S, :N_STREET) INTO :ADRESS;
        S = MOD(S * 48271, 2147483647);
        ADRESS = ZIP || LPAD(CAST(MOD(S, 100) AS VARCHAR(3)), 3, '0') || ', г. ' || CITY
          || ', ул. ' || ADRESS || ', д. ' || (1 + MOD(S / 100, 150));
        INSERT INTO SP_ADRESAT (ID, ADR, ADR_SMALL, ADRESS)
          VALUES (GEN_ID(GEN_SP_ADRESAT_ID, 1),
                  REPLACE(:T2, '{R}', :REG),
                  REPLACE(:T3, '{S}', REPLACE(:REG, 'области', 'обл.')),
                  :ADRESS);
        K = K + 1;
      END
    END

    /* companies: every name is a distinct pair of a root and a suffix */
    EXECUTE PROCEDURE DEMO_LOAD_LIST (5,
      'Альфа|Вектор|Гранит|Меридиан|Орион|Сигма|Техно|Регион|Волга|Импульс|' ||
      'Авангард|Прогресс|Эталон|Спектр|Контур|Горизонт|Атлант|Феникс|Магистраль|' ||
      'Профиль|Ресурс|Стандарт|Кристалл|Созвездие|Старт|Форвард|Эксперт|Север|Поволжье|Базис')
      RETURNING_VALUES :N_ROOT;
    EXECUTE PROCEDURE DEMO_LOAD_LIST (6,
      'Строй|Сервис|Трейд|Инвест|Проект|Логистик|Энерго|Техника')
      RETURNING_VALUES :N_SUFF;
    K = 0;
    WHILE (K < 235) DO
    BEGIN
      SELECT TXT FROM DEMO_LIST WHERE KIND = 5 AND POS = MOD(:K, :N_ROOT) INTO :T;
      SELECT TXT FROM DEMO_LIST WHERE KIND = 6 AND POS = MOD(:K / :N_ROOT, :N_SUFF) INTO :T2;
      T = T || '-' || T2;
      S = MOD(S * 48271, 2147483647);
      X = MOD(S, 100);
      IF (X < 60) THEN
      BEGIN
        T2 = 'Общество с ограниченной ответственностью "' || T || '"';
        T3 = 'ООО "' || T || '"';
      END
      ELSE IF (X < 85) THEN
      BEGIN
        T2 = 'Акционерное общество "' || T || '"';
        T3 = 'АО "' || T || '"';
      END
      ELSE IF (X < 92) THEN
      BEGIN
        T2 = 'Публичное акционерное общество "' || T || '"';
        T3 = 'ПАО "' || T || '"';
      END
      ELSE
      BEGIN
        T2 = 'Автономная некоммерческая организация "' || T || '"';
        T3 = 'АНО "' || T || '"';
      END
      S = MOD(S * 48271, 2147483647);
      SELECT TXT FROM DEMO_LIST WHERE KIND = 2 AND POS = MOD(:S, :N_REG) INTO :REG;
      P = POSITION(';' IN REG);
      CITY = SUBSTRING(REG FROM P + 1);
      P = POSITION(';' IN CITY);
      ZIP = SUBSTRING(CITY FROM P + 1);
      CITY = SUBSTRING(CITY FROM 1 FOR P - 1);
      S = MOD(S * 48271, 2147483647);
      SELECT TXT FROM DEMO_LIST WHERE KIND = 4 AND POS = MOD(:S, :N_STREET) INTO :ADRESS;
      S = MOD(S * 48271, 2147483647);
      ADRESS = ZIP || LPAD(CAST(MOD(S, 100) AS VARCHAR(3)), 3, '0') || ', г. ' || CITY
        || ', ул. ' || ADRESS || ', д. ' || (1 + MOD(S / 100, 150))
        || IIF(MOD(S / 20000, 3) = 0, ', оф. ' || (1 + MOD(S / 60000, 400)), '');
      INSERT INTO SP_ADRESAT (ID, ADR, ADR_SMALL, ADRESS)
        VALUES (GEN_ID(GEN_SP_ADRESAT_ID, 1), :T2, :T3, :ADRESS);
      K = K + 1;
    END
  END
  ELSE
  BEGIN
    OWN_ADR = NULL;
    SELECT FIRST 1 ID_SP_ADRESAT FROM SP_ISPOLN WHERE ID_SP_ADRESAT IS NOT NULL
      ORDER BY ID INTO :OWN_ADR;
    IF (OWN_ADR IS NULL) THEN
      SELECT MIN(ID) FROM SP_ADRESAT INTO :OWN_ADR;
  END

  /* ---- employees ----------------------------------------------- */
  IF (NOT EXISTS (SELECT 1 FROM SP_ISPOLN)) THEN
  BEGIN
    EXECUTE PROCEDURE DEMO_LOAD_LIST (20,
      'Иванов|Петров|Сидоров|Смирнов|Кузнецов|Попов|Васильев|Соколов|Михайлов|Новиков|' ||
      'Федоров|Морозов|Волков|Алексеев|Лебедев|Семенов|Егоров|Павлов|Козлов|Степанов|' ||
      'Николаев|Орлов|Андреев|Макаров|Никитин|Захаров|Зайцев|Соловьев|Борисов|Яковлев|' ||
      'Григорьев|Романов|Воробьев|Сергеев|Кузьмин|Фролов|Александров|Дмитриев|Королев|Гусев|' ||
      'Киселев|Ильин|Максимов|Поляков|Сорокин|Виноградов|Ковалев|Белов|Медведев|Антонов|' ||
      'Тарасов|Жуков|Баранов|Филиппов|Комаров|Давыдов|Беляев|Герасимов|Богданов|Осипов|' ||
      'Калинин|Тихонов|Крылов|Логинов')
      RETURNING_VALUES :N_SUR;
    EXECUTE PROCEDURE DEMO_LOAD_LIST (21,
      'Александр|Сергей|Андрей|Алексей|Дмитрий|Владимир|Николай|Михаил|Игорь|Евгений|' ||
      'Олег|Виктор|Павел|Юрий|Роман|Константин|Максим|Илья|Артем|Денис|Антон|Василий|Геннадий|Борис')
      RETURNING_VALUES :N_MNAME;
    EXECUTE PROCEDURE DEMO_LOAD_LIST (22,
      'Елена|Ольга|Татьяна|Наталья|Ирина|Светлана|Марина|Анна|Юлия|Екатерина|' ||
      'Людмила|Галина|Надежда|Оксана|Валентина|Любовь|Мария|Анастасия|Виктория|Алла|' ||
      'Вера|Лариса|Нина|Ксения')
      RETURNING_VALUES :N_FNAME;
    EXECUTE PROCEDURE DEMO_LOAD_LIST (23,
      'Александрович|Сергеевич|Владимирович|Николаевич|Андреевич|Викторович|Петрович|' ||
      'Иванович|Михайлович|Юрьевич|Олегович|Дмитриевич|Игоревич|Евгеньевич|Анатольевич|' ||
      'Васильевич|Борисович|Геннадьевич|Валерьевич|Павлович')
      RETURNING_VALUES :N_PATR;
    /* staffing plan: department;position;gender, by the order of the
       books filled above */
    EXECUTE PROCEDURE DEMO_LOAD_LIST (7,
      '0;0;M|0;1;M|0;1;F|0;2;M|' ||
      '1;6;F|1;7;F|1;7;F|1;8;F|' ||
      '2;3;F|2;5;F|2;14;F|2;14;F|2;14;M|' ||
      '3;4;M|3;15;F|3;15;M|3;9;F|' ||
      '4;4;F|4;17;F|4;17;F|4;11;F|' ||
      '5;4;F|5;16;F|5;16;M|5;9;F|5;11;F|' ||
      '6;4;M|6;5;M|6;9;M|6;11;F|6;11;M|' ||
      '7;4;M|7;10;F|7;9;M|7;11;F|7;11;F|' ||
      '8;4;M|8;13;M|8;13;F|8;12;M|8;12;M|' ||
      '9;4;M|9;18;M|9;18;M|9;19;M|' ||
      '10;4;M|10;10;M|10;11;M|' ||
      '11;4;M|11;9;F|11;11;F|11;11;M|' ||
      '12;4;M|12;13;M|12;11;F|' ||
      '13;4;M|13;5;M|13;13;M|13;12;F|13;10;M')
      RETURNING_VALUES :CNT;
    SELECT ID FROM DEMO_LIST WHERE KIND = 11 AND POS = MOD(11, :N_POS) INTO :DOLG0;
    S = MOD(S * 48271, 2147483647);
    Z = MOD(S, N_SUR);
    FOR SELECT POS, TXT FROM DEMO_LIST WHERE KIND = 7 ORDER BY POS INTO :K, :T DO
    BEGIN
      P = POSITION(';' IN T);
      X = CAST(SUBSTRING(T FROM 1 FOR P - 1) AS INTEGER);
      T = SUBSTRING(T FROM P + 1);
      P = POSITION(';' IN T);
      Y = CAST(SUBSTRING(T FROM 1 FOR P - 1) AS INTEGER);
      G = SUBSTRING(T FROM P + 1 FOR 1);
      SELECT ID FROM DEMO_LIST WHERE KIND = 10 AND POS = MOD(:X, :N_DEPT) INTO :DEPT;
      SELECT ID FROM DEMO_LIST WHERE KIND = 11 AND POS = MOD(:Y, :N_POS) INTO :DOLG;
      /* 37 is prime to 64: distinct surnames for the whole staff */
      SELECT TXT FROM DEMO_LIST WHERE KIND = 20 AND POS = MOD(:K * 37 + :Z, :N_SUR) INTO :FAM;
      S = MOD(S * 48271, 2147483647);
      SELECT TXT FROM DEMO_LIST WHERE KIND = 23 AND POS = MOD(:S, :N_PATR) INTO :OTC;
      S = MOD(S * 48271, 2147483647);
      IF (G = 'F') THEN
      BEGIN
        FAM = FAM || 'а';
        OTC = LEFT(OTC, CHAR_LENGTH(OTC) - 2) || 'на';
        SELECT TXT FROM DEMO_LIST WHERE KIND = 22 AND POS = MOD(:S, :N_FNAME) INTO :NAM;
      END
      ELSE
        SELECT TXT FROM DEMO_LIST WHERE KIND = 21 AND POS = MOD(:S, :N_MNAME) INTO :NAM;
      /* hired 0.5 to 15 years ago, at 21 to 45; appointed to the present
         position at hiring or later */
      S = MOD(S * 48271, 2147483647);
      D1 = TODAY - 180 - MOD(S, 365 * 15);
      S = MOD(S * 48271, 2147483647);
      D2 = D1 - 21 * 365 - MOD(S, 365 * 24);
      S = MOD(S * 48271, 2147483647);
      IF (MOD(S, 3) = 0) THEN
        D3 = D1;
      ELSE
        D3 = D1 + MOD(S / 3, (TODAY - 90 - D1) + 1);
      X = GEN_ID(GEN_SP_ISPOLN_ID, 1);
      INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, D_ROGDEN, ID_DOLGNOST, ID_PODRAZDELEN,
                             ID_SP_ADRESAT, D_NAZNACH, D_SNAT, D_NACH, D_UVOLNEN, USER_NAME)
        VALUES (:X, :FAM, :NAM, :OTC, :D2, :DOLG, :DEPT, :OWN_ADR, :D3, NULL, :D1, NULL, NULL);
      IF (D3 > D1) THEN
      BEGIN
        INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST, D_NACH, D_OKONCH)
          VALUES (GEN_ID(GEN_ISPOLN_PODR_HISTORY_ID, 1), :X, :DEPT, :DOLG0, :D1, :D3 - 1);
      END
      INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST, D_NACH, D_OKONCH)
        VALUES (GEN_ID(GEN_ISPOLN_PODR_HISTORY_ID, 1), :X, :DEPT, :DOLG, :D3, NULL);
    END
  END

  /* ---- document kinds, correspondence kinds, stamps, resolutions:
          the starting books (seed/starting_books.sql) ----------- */

  /* ---- nomenclature of cases: one number per department, four case
          files per number, and the tree over them ------------------ */
  IF (NOT EXISTS (SELECT 1 FROM SP_NOMENKLATURE)) THEN
  BEGIN
    FOR SELECT POS, ID FROM DEMO_LIST WHERE KIND = 10 ORDER BY POS INTO :K, :DEPT DO
      INSERT INTO SP_NOMENKLATURE (ID, ID_SP_PODRAZDELEN, NOM, D1, D2)
        VALUES (GEN_ID(GEN_SP_NOMENKLATURE_ID, 1), :DEPT,
                LPAD(CAST(:K + 1 AS VARCHAR(3)), 2, '0'), :D0, NULL);
  END
  IF (NOT EXISTS (SELECT 1 FROM SP_DELO)) THEN
  BEGIN
    /* the fourth case file of each department, in the order of the
       departments above */
    EXECUTE PROCEDURE DEMO_LOAD_LIST (8,
      'Протоколы совещаний у руководителя|Журналы регистрации документов|' ||
      'Акты сверки расчетов с контрагентами|Претензионные и исковые материалы|' ||
      'Переписка по кадровым вопросам|Планы и отчеты о финансово-хозяйственной деятельности|' ||
      'Договоры поставки и переписка по ним|Договоры с покупателями и переписка по ним|' ||
      'Техническая документация и переписка по ней|Переписка по вопросам информационных систем|' ||
      'Переписка с правоохранительными органами|Договоры на хозяйственное обслуживание|' ||
      'Акты и переписка по охране труда|Проектно-сметная документация')
      RETURNING_VALUES :CNT;
    K = 0;
    FOR SELECT ID, NOM FROM SP_NOMENKLATURE ORDER BY ID INTO :X, :NOM DO
    BEGIN
      T = NULL;
      SELECT TXT FROM DEMO_LIST WHERE KIND = 8 AND POS = MOD(:K, :CNT) INTO :T;
      INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM, D1, D2)
        VALUES (GEN_ID(GEN_SP_DELO_ID, 1), :X, TRIM(:NOM) || '-01',
                'Переписка с организациями по основной деятельности', :D0, NULL);
      INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM, D1, D2)
        VALUES (GEN_ID(GEN_SP_DELO_ID, 1), :X, TRIM(:NOM) || '-02',
                'Обращения граждан и ответы на них', :D0, NULL);
      INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM, D1, D2)
        VALUES (GEN_ID(GEN_SP_DELO_ID, 1), :X, TRIM(:NOM) || '-03',
                'Служебные записки и копии распорядительных документов', :D0, NULL);
      INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM, D1, D2)
        VALUES (GEN_ID(GEN_SP_DELO_ID, 1), :X, TRIM(:NOM) || '-04', COALESCE(:T, 'Прочая переписка'), :D0, NULL);
      K = K + 1;
    END
  END
  IF (NOT EXISTS (SELECT 1 FROM NOMENKLATURE)) THEN
  BEGIN
    FOR SELECT ID FROM SP_NOMENKLATURE ORDER BY ID INTO :X DO
    BEGIN
      NODE_ID = GEN_ID(GEN_NOMENKLATURE_ID, 1);
      INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE)
        VALUES (:NODE_ID, NULL, :X, 0, 10);
      FOR SELECT ID FROM SP_DELO WHERE ID_SP_NOMENKLATURE = :X ORDER BY ID INTO :Y DO
        INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE)
          VALUES (GEN_ID(GEN_NOMENKLATURE_ID, 1), :NODE_ID, :Y, 1, 5);
    END
  END

  /* ---- organisation structure: our organisation, its departments
          and their staff ------------------------------------------- */
  IF (NOT EXISTS (SELECT 1 FROM STRUCTURA) AND OWN_ADR IS NOT NULL) THEN
  BEGIN
    ROOT_ID = GEN_ID(GEN_STRUCTURA_ID, 1);
    INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE, ID_SP_STRUCTURA)
      VALUES (:ROOT_ID, NULL, :OWN_ADR, -1, 10, -1);
    FOR SELECT ID FROM SP_PODRAZDELEN ORDER BY ID INTO :DEPT DO
    BEGIN
      NODE_ID = GEN_ID(GEN_STRUCTURA_ID, 1);
      INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE, ID_SP_STRUCTURA)
        VALUES (:NODE_ID, :ROOT_ID, :DEPT, 0, 10, 0);
      FOR SELECT ID FROM SP_ISPOLN WHERE ID_PODRAZDELEN = :DEPT AND D_UVOLNEN IS NULL
          ORDER BY ID INTO :X DO
        INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE, ID_SP_STRUCTURA)
          VALUES (GEN_ID(GEN_STRUCTURA_ID, 1), :NODE_ID, :X, 1, 9, 1);
    END
  END
END^

/* Switches the secondary indexes of the document tables off (0) or on
   again (1); switching on rebuilds them. For large fills only, each call
   in a transaction of its own:
     EXECUTE PROCEDURE DEMO_INDEXES(0); COMMIT;
     EXECUTE PROCEDURE DEMO_FILL(1000000, 1); COMMIT;
     EXECUTE PROCEDURE DEMO_INDEXES(1); COMMIT;
   Keys, unique and foreign key indexes stay as they are. */
CREATE OR ALTER PROCEDURE DEMO_INDEXES (P_ACTIVE SMALLINT)
AS
  DECLARE VARIABLE NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(i.RDB$INDEX_NAME) FROM RDB$INDICES i
      WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0
        AND i.RDB$RELATION_NAME IN ('REGISTR', 'VXOD', 'ISXOD', 'ISXOD_DOP_ADRESS', 'ISPOLN_DOC',
                                    'ACQUAINT_DOC', 'KONTROL', 'MOVE_VXOD', 'MARK', 'RESOLUCY_HISTORY')
        AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS c
                        WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME)
        AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = IIF(:P_ACTIVE = 1, 1, 0)
      INTO :NAME DO
    EXECUTE STATEMENT 'ALTER INDEX "' || NAME || '" ' || IIF(P_ACTIVE = 1, 'ACTIVE', 'INACTIVE');
END^

/* Registers N documents dated over the last two years (working days
   only, numbers ascending with the date); see the head of this file. */
CREATE OR ALTER PROCEDURE DEMO_FILL (N INTEGER, SEED INTEGER)
AS
  DECLARE VARIABLE S BIGINT;
  DECLARE VARIABLE I INTEGER;
  DECLARE VARIABLE K INTEGER;
  DECLARE VARIABLE J INTEGER;
  DECLARE VARIABLE R INTEGER;
  DECLARE VARIABLE X INTEGER;
  DECLARE VARIABLE Y INTEGER;
  DECLARE VARIABLE KD BIGINT;
  DECLARE VARIABLE NWORK INTEGER;
  DECLARE VARIABLE TODAY DATE;
  DECLARE VARIABLE MON0 DATE;
  DECLARE VARIABLE WD INTEGER;
  DECLARE VARIABLE DAT DATE;
  DECLARE VARIABLE DAT_ISX DATE;
  DECLARE VARIABLE DAT_RES DATE;
  DECLARE VARIABLE DAT_ISP DATE;
  DECLARE VARIABLE DAT_SN DATE;
  DECLARE VARIABLE DAT_K DATE;
  DECLARE VARIABLE DAT_A DATE;
  DECLARE VARIABLE DAT_UTV DATE;
  DECLARE VARIABLE NEXT_KEY BIGINT;
  DECLARE VARIABLE LAST_KEY BIGINT;
  DECLARE VARIABLE PKEY BIGINT;
  DECLARE VARIABLE PEND_SEQ INTEGER;
  /* pool sizes */
  DECLARE VARIABLE NM INTEGER;
  DECLARE VARIABLE NS INTEGER;
  DECLARE VARIABLE NE INTEGER;
  DECLARE VARIABLE NA INTEGER;
  DECLARE VARIABLE NVD INTEGER;
  DECLARE VARIABLE NVP INTEGER;
  DECLARE VARIABLE NDL INTEGER;
  DECLARE VARIABLE NRS INTEGER;
  DECLARE VARIABLE NMK INTEGER;
  DECLARE VARIABLE NPRE INTEGER;
  DECLARE VARIABLE NPREO INTEGER;
  DECLARE VARIABLE NTOP INTEGER;
  DECLARE VARIABLE NXOD INTEGER;
  DECLARE VARIABLE NPRIM INTEGER;
  DECLARE VARIABLE NORG INTEGER;
  /* the document being written */
  DECLARE VARIABLE ID_REG INTEGER;
  DECLARE VARIABLE ID_VX INTEGER;
  DECLARE VARIABLE NDOC INTEGER;
  DECLARE VARIABLE VDOC INTEGER;
  DECLARE VARIABLE VPOST INTEGER;
  DECLARE VARIABLE VPCLASS VARCHAR(1);
  DECLARE VARIABLE MAN INTEGER;
  DECLARE VARIABLE SEC INTEGER;
  DECLARE VARIABLE E1 INTEGER;
  DECLARE VARIABLE E2 INTEGER;
  DECLARE VARIABLE E3 INTEGER;
  DECLARE VARIABLE P1 INTEGER;
  DECLARE VARIABLE P2 INTEGER;
  DECLARE VARIABLE P3 INTEGER;
  DECLARE VARIABLE EPOS1 INTEGER;
  DECLARE VARIABLE EPOS2 INTEGER;
  DECLARE VARIABLE EPOS3 INTEGER;
  DECLARE VARIABLE NEX INTEGER;
  DECLARE VARIABLE HAS_RES SMALLINT;
  DECLARE VARIABLE HAS_K SMALLINT;
  DECLARE VARIABLE REMOVED SMALLINT;
  DECLARE VARIABLE PRIZN SMALLINT;
  DECLARE VARIABLE PR_UTV SMALLINT;
  DECLARE VARIABLE P_PRN SMALLINT;
  DECLARE VARIABLE KOL_LST INTEGER;
  DECLARE VARIABLE KOL_PRIL INTEGER;
  DECLARE VARIABLE PARENT_REG INTEGER;
  DECLARE VARIABLE LAST_IN_REG INTEGER;
  DECLARE VARIABLE ADR VARCHAR(256);
  DECLARE VARIABLE SODERG VARCHAR(512);
  DECLARE VARIABLE N_ISX VARCHAR(50);
  DECLARE VARIABLE N_DELO VARCHAR(50);
  DECLARE VARIABLE PRIM VARCHAR(2048);
  DECLARE VARIABLE RES VARCHAR(1024);
  DECLARE VARIABLE XOD VARCHAR(50);
  DECLARE VARIABLE N_NMK VARCHAR(50);
  DECLARE VARIABLE T VARCHAR(512);
  DECLARE VARIABLE T2 VARCHAR(120);
  DECLARE VARIABLE BLANK VARCHAR(20);
  DECLARE VARIABLE C_KONV NUMERIC(18,2);
  DECLARE VARIABLE C_MRK NUMERIC(18,2);
  DECLARE VARIABLE C_UVED NUMERIC(18,2);
  /* a pending answer */
  DECLARE VARIABLE Q_ID INTEGER;
  DECLARE VARIABLE Q_DAY DATE;
  DECLARE VARIABLE Q_REG INTEGER;
  DECLARE VARIABLE Q_VXOD INTEGER;
  DECLARE VARIABLE Q_NDOC INTEGER;
  DECLARE VARIABLE Q_NISX VARCHAR(50);
  DECLARE VARIABLE Q_DISX DATE;
  DECLARE VARIABLE Q_ADR VARCHAR(256);
  DECLARE VARIABLE Q_ISP INTEGER;
  DECLARE VARIABLE Q_PODR INTEGER;
  DECLARE VARIABLE Q_MAN INTEGER;
  DECLARE VARIABLE Q_DELO VARCHAR(20);
BEGIN
  IF (N IS NULL OR N < 0) THEN
    N = 0;
  S = MOD(ABS(COALESCE(SEED, 0)), 2147483646) + 1;
  TODAY = CURRENT_DATE;

  EXECUTE PROCEDURE DEMO_BOOKS (:SEED);

  /* ---- pools of the books, whoever filled them ------------------ */
  DELETE FROM DEMO_LIST WHERE KIND >= 30;
  NM = 0;
  NS = 0;
  NE = 0;
  FOR SELECT i.ID, i.ID_PODRAZDELEN, UPPER(COALESCE(d.NAIM, '')), i.FAM, i.NAME, i.OTCH, i.FIO
      FROM SP_ISPOLN i
      LEFT JOIN SP_DOLGNOST d ON d.ID = i.ID_DOLGNOST
      WHERE i.D_UVOLNEN IS NULL OR i.D_UVOLNEN > CURRENT_DATE
      ORDER BY i.ID
      INTO :X, :Y, :T, :SODERG, :ADR, :PRIM, :RES DO
  BEGIN
    EXECUTE PROCEDURE DEMO_DATIVE (:SODERG, :ADR, :PRIM) RETURNING_VALUES :T2;
    IF (T CONTAINING 'ДИРЕКТОР' OR T CONTAINING 'ГЛАВНЫЙ ИНЖЕНЕР') THEN
    BEGIN
      INSERT INTO DEMO_LIST (KIND, POS, ID, ID2, TXT, TXT2) VALUES (30, :NM, :X, :Y, :RES, :T2);
      NM = NM + 1;
    END
    ELSE IF (T CONTAINING 'ДЕЛОПРОИЗВОД' OR T CONTAINING 'СЕКРЕТАР' OR T CONTAINING 'КАНЦЕЛЯР') THEN
    BEGIN
      INSERT INTO DEMO_LIST (KIND, POS, ID, ID2, TXT, TXT2) VALUES (31, :NS, :X, :Y, :RES, :T2);
      NS = NS + 1;
    END
    ELSE
    BEGIN
      INSERT INTO DEMO_LIST (KIND, POS, ID, ID2, TXT, TXT2) VALUES (32, :NE, :X, :Y, :RES, :T2);
      NE = NE + 1;
    END
  END
  IF (NM + NS + NE = 0) THEN
    EXCEPTION DEMO_NO_DATA 'No employees to register documents with';
  /* any role left empty borrows from the others */
  IF (NE = 0) THEN
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, ID, ID2, TXT, TXT2)
      SELECT 32, POS, ID, ID2, TXT, TXT2 FROM DEMO_LIST WHERE KIND = IIF(:NM > 0, 30, 31);
    NE = IIF(NM > 0, NM, NS);
  END
  IF (NM = 0) THEN
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, ID, ID2, TXT, TXT2)
      SELECT 30, POS, ID, ID2, TXT, TXT2 FROM DEMO_LIST WHERE KIND = 32 AND POS < 3;
    NM = MINVALUE(NE, 3);
  END
  IF (NS = 0) THEN
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, ID, ID2, TXT, TXT2)
      SELECT 31, POS, ID, ID2, TXT, TXT2 FROM DEMO_LIST WHERE KIND = 32 AND POS < 2;
    NS = MINVALUE(NE, 2);
  END

  /* addressees other than our own organisation */
  NA = 0;
  FOR SELECT a.ADR FROM SP_ADRESAT a
      WHERE a.ADR IS NOT NULL
        AND NOT EXISTS (SELECT 1 FROM SP_ISPOLN i WHERE i.ID_SP_ADRESAT = a.ID)
      ORDER BY a.ID INTO :ADR DO
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, TXT) VALUES (33, :NA, :ADR);
    NA = NA + 1;
  END
  IF (NA = 0) THEN
  BEGIN
    FOR SELECT ADR FROM SP_ADRESAT WHERE ADR IS NOT NULL ORDER BY ID INTO :ADR DO
    BEGIN
      INSERT INTO DEMO_LIST (KIND, POS, TXT) VALUES (33, :NA, :ADR);
      NA = NA + 1;
    END
    IF (NA = 0) THEN
    BEGIN
      INSERT INTO DEMO_LIST (KIND, POS, TXT) VALUES (33, 0, 'Частное лицо');
      NA = 1;
    END
  END

  NVD = 0;
  FOR SELECT ID FROM VID_DOC ORDER BY ID INTO :X DO
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, ID) VALUES (34, :NVD, :X);
    NVD = NVD + 1;
  END
  /* correspondence kinds by what they cost: P a simple letter, R a
     registered one, E electronic, '-' nothing to pay */
  NVP = 0;
  FOR SELECT ID, UPPER(COALESCE(NAIM, '')) FROM VID_POST ORDER BY ID INTO :X, :T DO
  BEGIN
    IF (T CONTAINING 'ЗАКАЗН') THEN
      T2 = 'R';
    ELSE IF (T CONTAINING 'ЭЛЕКТРОН' OR T CONTAINING 'ФАКС' OR T CONTAINING 'СЭД') THEN
      T2 = 'E';
    ELSE IF (T CONTAINING 'ПОЧТ') THEN
      T2 = 'P';
    ELSE
      T2 = '-';
    INSERT INTO DEMO_LIST (KIND, POS, ID, TXT2) VALUES (35, :NVP, :X, :T2);
    NVP = NVP + 1;
  END

  /* case files; per department the first one takes the correspondence */
  NDL = 0;
  FOR SELECT d.NOM, n.ID_SP_PODRAZDELEN FROM SP_DELO d
      LEFT JOIN SP_NOMENKLATURE n ON n.ID = d.ID_SP_NOMENKLATURE
      WHERE d.NOM IS NOT NULL
      ORDER BY d.ID INTO :T, :Y DO
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, ID2, TXT) VALUES (36, :NDL, :Y, :T);
    NDL = NDL + 1;
    IF (Y IS NOT NULL) THEN
      IF (NOT EXISTS (SELECT 1 FROM DEMO_LIST WHERE KIND = 37 AND POS = :Y)) THEN
        INSERT INTO DEMO_LIST (KIND, POS, TXT) VALUES (37, :Y, :T);
  END

  NRS = 0;
  FOR SELECT NAIM FROM SP_RESOL WHERE NAIM IS NOT NULL ORDER BY ID INTO :T DO
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, TXT) VALUES (38, :NRS, :T);
    NRS = NRS + 1;
  END
  IF (NRS = 0) THEN
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, TXT) VALUES (38, 0, 'Прошу подготовить ответ');
    NRS = 1;
  END

  NMK = 0;
  FOR SELECT ID, CAST(SUMM * 100 AS INTEGER) FROM SP_MARK WHERE SUMM > 0 ORDER BY SUMM, ID INTO :X, :Y DO
  BEGIN
    INSERT INTO DEMO_LIST (KIND, POS, ID, ID2) VALUES (39, :NMK, :X, :Y);
    NMK = NMK + 1;
  END

  /* ---- words of summaries, notes and courses of execution -------- */
  EXECUTE PROCEDURE DEMO_LOAD_LIST (40,
    'О предоставлении информации|О направлении документов|О проведении проверки|' ||
    'О согласовании изменений|О принятии мер|О направлении предложений|' ||
    'О предоставлении разъяснений|О рассмотрении обращения|О погашении задолженности|' ||
    'О продлении сроков|О проведении совещания|О подготовке отчета|О выполнении предписания|' ||
    'Запрос информации|Претензия|Уведомление о начале работ|Сопроводительное письмо|' ||
    'О согласовании графика работ|О выявленных нарушениях|О результатах рассмотрения|' ||
    'О предоставлении копий документов|О внесении изменений|О направлении акта сверки|' ||
    'О приостановлении работ|О назначении ответственного лица|О проведении инвентаризации')
    RETURNING_VALUES :NPRE;
  EXECUTE PROCEDURE DEMO_LOAD_LIST (44,
    'О направлении информации|О направлении документов|О согласовании|' ||
    'О предоставлении сведений|Коммерческое предложение|О заключении дополнительного соглашения|' ||
    'Об оплате счета|О сверке взаиморасчетов|Гарантийное письмо|О направлении акта выполненных работ|' ||
    'О продлении срока действия договора|О приглашении на совещание|О направлении отчета|' ||
    'Ответ на претензию|О выделении представителя|О рассмотрении предложения')
    RETURNING_VALUES :NPREO;
  EXECUTE PROCEDURE DEMO_LOAD_LIST (41,
    'по договору поставки оборудования|по договору подряда на ремонт кровли|' ||
    'по государственному контракту на оказание услуг|по вопросам охраны труда|' ||
    'по расчетам за электроэнергию|по проекту реконструкции производственного корпуса|' ||
    'по обращению граждан|по вопросам пожарной безопасности|по аренде нежилого помещения|' ||
    'по налоговой отчетности|по кадровым вопросам|по заявке на участие в конкурсе|' ||
    'по техническому обслуживанию оборудования|по вопросам экологической безопасности|' ||
    'по инвентаризации имущества|по оплате выставленных счетов|по организации практики студентов|' ||
    'по вопросам гражданской обороны|по поставке комплектующих|по благоустройству территории|' ||
    'по модернизации информационной системы|по сертификации продукции|' ||
    'по исполнению бюджета|по подготовке к отопительному сезону|по транспортному обслуживанию|' ||
    'по страхованию имущества|по претензионной работе|по вопросам метрологического обеспечения|' ||
    'по лицензированию деятельности|по строительству складского комплекса|' ||
    'по обучению персонала|по поставке горюче-смазочных материалов|по медицинским осмотрам работников|' ||
    'по вопросам энергосбережения|по списанию основных средств|по охране объектов|' ||
    'по результатам выездной проверки|по исполнительной документации|по капитальному ремонту здания|' ||
    'по закупке программного обеспечения')
    RETURNING_VALUES :NTOP;
  EXECUTE PROCEDURE DEMO_LOAD_LIST (42,
    'Исполнено|Принято к сведению|Вопрос решен в рабочем порядке|' ||
    'Информация направлена по электронной почте|Исполнено, ответ не требуется|' ||
    'Рассмотрено на совещании|Исполнено в установленный срок')
    RETURNING_VALUES :NXOD;
  EXECUTE PROCEDURE DEMO_LOAD_LIST (43,
    'Оригинал направлен почтой|Копия|Поступило по факсу|Срочно|С приложением на электронном носителе|' ||
    'Документ поступил без приложения|Повторно|Оригинал будет направлен дополнительно')
    RETURNING_VALUES :NPRIM;
  EXECUTE PROCEDURE DEMO_LOAD_LIST (45, 'ЮО|ОК|ФЭУ|АХО|ТО|ОМТС|ПЭО|ОГЭ')
    RETURNING_VALUES :NORG;

  /* ---- the calendar: working days of the last 104 full weeks and
          of this week up to today ----------------------------------- */
  WD = MOD(EXTRACT(WEEKDAY FROM TODAY) + 6, 7);
  MON0 = TODAY - WD - 104 * 7;
  NWORK = 104 * 5 + MINVALUE(WD + 1, 5);

  DELETE FROM DEMO_PENDING;
  NEXT_KEY = NULL;
  LAST_KEY = -1;
  PEND_SEQ = 0;
  LAST_IN_REG = NULL;
  I = 0;
  WHILE (I < N) DO
  BEGIN
    KD = (CAST(I AS BIGINT) * NWORK) / N;
    DAT = MON0 + (KD / 5) * 7 + MOD(KD, 5);

    /* an answer that is due goes first */
    Q_ID = NULL;
    IF (NEXT_KEY IS NOT NULL AND NEXT_KEY < (DAT - DATE '2000-01-01' + 1) * 100000000) THEN
    BEGIN
      SELECT ID, DUE, ID_REG, ID_VXOD, NDOC, N_ISX, DAT_ISX, ADRESAT, ISPOLN, ID_PODR,
             AUTOR_RES, N_DELO
        FROM DEMO_PENDING WHERE SKEY = :NEXT_KEY
        INTO :Q_ID, :Q_DAY, :Q_REG, :Q_VXOD, :Q_NDOC, :Q_NISX, :Q_DISX, :Q_ADR, :Q_ISP, :Q_PODR,
             :Q_MAN, :Q_DELO;
      LAST_KEY = NEXT_KEY;
      NEXT_KEY = NULL;
      SELECT FIRST 1 SKEY FROM DEMO_PENDING WHERE SKEY > :LAST_KEY ORDER BY SKEY INTO :NEXT_KEY;
    END

    IF (Q_ID IS NOT NULL) THEN
    BEGIN
      /* ================= outgoing answer ======================= */
      ID_REG = GEN_ID(GEN_REGISTR_ID, 1);
      NDOC = GEN_ID(GEN_NDOC_ISXOD, 1);
      SELECT ID FROM DEMO_LIST WHERE KIND = 34 AND POS = 0 INTO :VDOC;
      S = MOD(S * 48271, 2147483647);
      SELECT ID, TXT2 FROM DEMO_LIST WHERE KIND = 35 AND POS = MOD(:S, MINVALUE(:NVP, 3))
        INTO :VPOST, :VPCLASS;
      SODERG = 'Ответ на письмо № ' || COALESCE(Q_NISX, 'б/н') || ' от '
        || LPAD(CAST(EXTRACT(DAY FROM Q_DISX) AS VARCHAR(2)), 2, '0') || '.'
        || LPAD(CAST(EXTRACT(MONTH FROM Q_DISX) AS VARCHAR(2)), 2, '0') || '.'
        || EXTRACT(YEAR FROM Q_DISX);
      S = MOD(S * 48271, 2147483647);
      KOL_LST = 1 + MOD(S, 3);
      C_KONV = NULL;
      C_MRK = NULL;
      C_UVED = NULL;
      INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST, ISPOLN, SODERG, ADRESAT,
                           KOL_LST, KOL_LST_PRIL, PRIM, P_PRN, OTMET, N_DELO)
        VALUES (:ID_REG, :NDOC, :DAT, 1, :VDOC, :VPOST, :Q_MAN, :SODERG, :Q_ADR,
                :KOL_LST, 0, NULL, NULL, 0, :Q_DELO);
      IF (VPCLASS IN ('P', 'R')) THEN
      BEGIN
        C_KONV = 8.50;
        EXECUTE PROCEDURE DEMO_STAMPS (:ID_REG, :VPCLASS, :NMK, :S) RETURNING_VALUES :S, :C_MRK;
        IF (VPCLASS = 'R') THEN
          C_UVED = 28.00;
      END
      INSERT INTO ISXOD (ID, ID_REG, NDOC_DOP, REG_NOM_BLANK, CENA_KONV, CENA_MRK, CENA_KART_UVED,
                         ID_VXOD, ID_ISPOLN, ID_PODRAZDELEN, DAT_UTVERGDEN, PR_UTVERGDEN,
                         VID_KONTROL_VXOD, ID_SN_KONTROL)
        VALUES (GEN_ID(GEN_ISXOD_ID, 1), :ID_REG, :Q_NDOC, NULL, :C_KONV, :C_MRK, :C_UVED,
                :Q_REG, :Q_ISP, :Q_PODR, :DAT, 1, 0, :Q_REG);
      /* the answer removes the incoming document from main control */
      N_NMK = COALESCE(TRIM(Q_DELO) || '/', '') || NDOC;
      UPDATE VXOD
         SET DAT_SN_KONTR = :DAT,
             PRIZN_ISP = 1,
             SVAZ_DOC = :ID_REG,
             N_NMK = :N_NMK,
             XOD_ISPOLN = LEFT('Направлен ответ, исх. № ' || :N_NMK, 50)
       WHERE ID = :Q_VXOD;
      INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
        VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :Q_VXOD, 4, :Q_ISP, :DAT);
    END
    ELSE
    BEGIN
      /* common to both kinds: sender or recipient, kind, summary */
      S = MOD(S * 48271, 2147483647);
      R = MOD(S, NA);
      S = MOD(S * 48271, 2147483647);
      R = (R * (MOD(S, NA) + 1)) / NA;  /* frequent correspondents first */
      SELECT TXT FROM DEMO_LIST WHERE KIND = 33 AND POS = :R INTO :ADR;
      S = MOD(S * 48271, 2147483647);
      R = MOD(S, NVD);
      S = MOD(S * 48271, 2147483647);
      R = (R * (MOD(S, NVD) + 1)) / NVD;
      SELECT ID FROM DEMO_LIST WHERE KIND = 34 AND POS = :R INTO :VDOC;
      S = MOD(S * 48271, 2147483647);
      R = MOD(S, NVP);
      S = MOD(S * 48271, 2147483647);
      R = (R * (MOD(S, NVP) + 1)) / NVP;
      SELECT ID, TXT2 FROM DEMO_LIST WHERE KIND = 35 AND POS = :R INTO :VPOST, :VPCLASS;
      S = MOD(S * 48271, 2147483647);
      SELECT ID, TXT2 FROM DEMO_LIST WHERE KIND = 30 AND POS = MOD(:S, :NM) INTO :MAN, :T2;
      S = MOD(S * 48271, 2147483647);
      SELECT TXT FROM DEMO_LIST WHERE KIND = 41 AND POS = MOD(:S, :NTOP) INTO :T;
      SODERG = T;
      S = MOD(S * 48271, 2147483647);
      R = MOD(S, 20);
      IF (R < 4) THEN
        SODERG = SODERG || ' за ' || ((EXTRACT(MONTH FROM DAT - 60) - 1) / 3 + 1) || ' квартал '
          || EXTRACT(YEAR FROM DAT - 60) || ' г.';
      ELSE IF (R < 6) THEN
        SODERG = SODERG || ' за ' || (EXTRACT(YEAR FROM DAT) - 1) || ' год';
      ELSE IF (R < 8) THEN
        SODERG = SODERG || ' (договор № ' || (1 + MOD(S / 20, 400)) || '/'
          || MOD(EXTRACT(YEAR FROM DAT), 100) || ')';
      S = MOD(S * 48271, 2147483647);
      KOL_LST = 1 + MOD(S, 4) + IIF(MOD(S / 4, 10) = 0, MOD(S / 40, 30), 0);
      S = MOD(S * 48271, 2147483647);
      KOL_PRIL = IIF(MOD(S, 10) < 6, 0, 1 + MOD(S / 10, 25));
      S = MOD(S * 48271, 2147483647);
      PRIM = NULL;
      IF (MOD(S, 10) = 0) THEN
        SELECT TXT FROM DEMO_LIST WHERE KIND = 43 AND POS = MOD(:S / 10, :NPRIM) INTO :PRIM;
      ID_REG = GEN_ID(GEN_REGISTR_ID, 1);
      S = MOD(S * 48271, 2147483647);

      IF (MOD(S, 100) < 60) THEN
      BEGIN
        /* ================= incoming ============================ */
        S = MOD(S * 48271, 2147483647);
        SELECT TXT FROM DEMO_LIST WHERE KIND = 40 AND POS = MOD(:S, :NPRE) INTO :T;
        SODERG = T || ' ' || SODERG;
        S = MOD(S * 48271, 2147483647);
        SELECT ID FROM DEMO_LIST WHERE KIND = 31 AND POS = MOD(:S, :NS) INTO :SEC;
        NDOC = GEN_ID(GEN_NDOC_VXOD, 1);
        ID_VX = GEN_ID(GEN_VXOD_ID, 1);

        /* the sender's number and date */
        S = MOD(S * 48271, 2147483647);
        R = MOD(S, 4);
        IF (R = 0) THEN
          N_ISX = LPAD(CAST(1 + MOD(S / 4, 30) AS VARCHAR(3)), 2, '0') || '-'
            || LPAD(CAST(1 + MOD(S / 120, 20) AS VARCHAR(3)), 2, '0') || '/' || (1 + MOD(S / 2400, 9000));
        ELSE IF (R = 1) THEN
        BEGIN
          SELECT TXT FROM DEMO_LIST WHERE KIND = 45 AND POS = MOD(:S / 4, :NORG) INTO :T;
          N_ISX = (1 + MOD(S / 40, 3000)) || '-' || T;
        END
        ELSE IF (R = 2) THEN
          N_ISX = 'исх-' || (1 + MOD(S / 4, 5000));
        ELSE
          N_ISX = (1 + MOD(S / 4, 20)) || '/' || (1 + MOD(S / 80, 999));
        S = MOD(S * 48271, 2147483647);
        DAT_ISX = DAT - MOD(S, 12);

        /* resolution: most documents have one, the newest may not yet */
        S = MOD(S * 48271, 2147483647);
        HAS_RES = IIF(DAT >= TODAY - 1 AND MOD(S, 100) < 60, 0, 1);
        DAT_RES = NULL;
        RES = NULL;
        NEX = 0;
        E1 = NULL;
        P1 = NULL;
        HAS_K = 0;
        DAT_ISP = NULL;
        DAT_SN = NULL;
        REMOVED = 0;
        PRIZN = NULL;
        XOD = NULL;
        N_DELO = NULL;
        IF (HAS_RES = 1) THEN
        BEGIN
          S = MOD(S * 48271, 2147483647);
          DAT_RES = MINVALUE(DAT + IIF(MOD(S, 3) = 0, 1, 0), TODAY);
          /* executors, the first is responsible */
          NEX = 1 + IIF(MOD(S / 3, 100) < 30, 1, 0) + IIF(MOD(S / 300, 100) < 10, 1, 0);
          NEX = MINVALUE(NEX, NE);
          S = MOD(S * 48271, 2147483647);
          EPOS1 = MOD(S, NE);
          SELECT ID, ID2, TXT2 FROM DEMO_LIST WHERE KIND = 32 AND POS = :EPOS1 INTO :E1, :P1, :RES;
          IF (NEX >= 2) THEN
          BEGIN
            S = MOD(S * 48271, 2147483647);
            EPOS2 = MOD(EPOS1 + 1 + MOD(S, NE - 1), NE);
            SELECT ID, ID2, TXT2 FROM DEMO_LIST WHERE KIND = 32 AND POS = :EPOS2 INTO :E2, :P2, :T2;
            RES = RES || ', ' || T2;
          END
          IF (NEX >= 3) THEN
          BEGIN
            EPOS3 = MOD(EPOS2 + 1, NE);
            IF (EPOS3 = EPOS1) THEN
              EPOS3 = MOD(EPOS3 + 1, NE);
            IF (EPOS3 = EPOS2 OR EPOS3 = EPOS1) THEN
              NEX = 2;
            ELSE
            BEGIN
              SELECT ID, ID2, TXT2 FROM DEMO_LIST WHERE KIND = 32 AND POS = :EPOS3 INTO :E3, :P3, :T2;
              RES = RES || ', ' || T2;
            END
          END
          S = MOD(S * 48271, 2147483647);
          SELECT TXT FROM DEMO_LIST WHERE KIND = 38 AND POS = MOD(:S, :NRS) INTO :T;
          RES = RES || ' ' || T;

          /* control date for four documents in ten */
          S = MOD(S * 48271, 2147483647);
          IF (MOD(S, 100) < 40) THEN
          BEGIN
            HAS_K = 1;
            DAT_ISP = DAT_RES + 5 + MOD(S / 100, 26);
            WD = MOD(EXTRACT(WEEKDAY FROM DAT_ISP) + 6, 7);
            IF (WD >= 5) THEN
              DAT_ISP = DAT_ISP + (7 - WD);
            RES = RES || '. Срок - '
              || LPAD(CAST(EXTRACT(DAY FROM DAT_ISP) AS VARCHAR(2)), 2, '0') || '.'
              || LPAD(CAST(EXTRACT(MONTH FROM DAT_ISP) AS VARCHAR(2)), 2, '0') || '.'
              || EXTRACT(YEAR FROM DAT_ISP);
            /* removed in time mostly, some overdue, a few early */
            S = MOD(S * 48271, 2147483647);
            IF (DAT_ISP <= TODAY) THEN
            BEGIN
              IF (MOD(S, 1000) < IIF(DAT_ISP < TODAY - 60, 996, 850)) THEN
              BEGIN
                REMOVED = 1;
                DAT_SN = MAXVALUE(DAT_ISP - MOD(S / 100, 8), DAT_RES);
              END
            END
            ELSE IF (MOD(S, 100) < 15) THEN
            BEGIN
              DAT_SN = DAT_RES + MOD(S / 100, (DAT_ISP - DAT_RES) + 1);
              IF (DAT_SN <= TODAY) THEN
                REMOVED = 1;
              ELSE
                DAT_SN = NULL;
            END
          END
          RES = RES || '.';
        END

        /* filed with the responsible executor's department */
        IF (P1 IS NOT NULL) THEN
          SELECT TXT FROM DEMO_LIST WHERE KIND = 37 AND POS = :P1 INTO :N_DELO;
        IF (N_DELO IS NULL AND NDL > 0) THEN
        BEGIN
          S = MOD(S * 48271, 2147483647);
          SELECT TXT FROM DEMO_LIST WHERE KIND = 36 AND POS = MOD(:S, :NDL) INTO :N_DELO;
        END

        /* a removal either waits for its outgoing answer or is noted
           at once */
        S = MOD(S * 48271, 2147483647);
        IF (REMOVED = 1 AND MOD(S, 100) < 65) THEN
        BEGIN
          PEND_SEQ = PEND_SEQ + 1;
          PKEY = (DAT_SN - DATE '2000-01-01') * 100000000 + PEND_SEQ;
          INSERT INTO DEMO_PENDING (ID, SKEY, DUE, ID_REG, ID_VXOD, NDOC, N_ISX, DAT_ISX, ADRESAT, ISPOLN,
                                    ID_PODR, AUTOR_RES, N_DELO)
            VALUES (:PEND_SEQ, :PKEY, :DAT_SN, :ID_REG, :ID_VX, :NDOC, :N_ISX, :DAT_ISX, :ADR, :E1,
                    :P1, :MAN, LEFT(:N_DELO, 20));
          IF (NEXT_KEY IS NULL OR PKEY < NEXT_KEY) THEN
            NEXT_KEY = PKEY;
          REMOVED = 2;
          DAT_SN = NULL;
        END
        ELSE IF (REMOVED = 1) THEN
        BEGIN
          PRIZN = 1;
          SELECT TXT FROM DEMO_LIST WHERE KIND = 42 AND POS = MOD(:S / 100, :NXOD) INTO :XOD;
        END

        /* now and then a repeated sending of an earlier document */
        S = MOD(S * 48271, 2147483647);
        PARENT_REG = NULL;
        IF (MOD(S, 100) = 0 AND LAST_IN_REG IS NOT NULL) THEN
        BEGIN
          PARENT_REG = LAST_IN_REG;
          PRIM = 'Направлено повторно';
        END

        P_PRN = IIF(DAT < TODAY - 2 AND MOD(S / 100, 100) < 95, 1, NULL);
        INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST, ISPOLN, SODERG, ADRESAT,
                             KOL_LST, KOL_LST_PRIL, PRIM, P_PRN, OTMET, N_DELO)
          VALUES (:ID_REG, :NDOC, :DAT, 0, :VDOC, :VPOST, :MAN, :SODERG, :ADR,
                  :KOL_LST, :KOL_PRIL, :PRIM, :P_PRN, 0, :N_DELO);
        INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN, PRIZN_ISP, DAT_SN_KONTR,
                          N_NMK, XOD_ISPOLN, SVAZ_DOC, RESOLUCY, DAT_RESOLUCY, DAT_ACQUAINT, PARENT_ID_REG)
          VALUES (:ID_VX, :ID_REG, :N_ISX, :DAT_ISX, :DAT, :DAT_ISP, :PRIZN, :DAT_SN,
                  NULL, :XOD, NULL, :RES, :DAT_RES, :DAT_RES, :PARENT_REG);
        LAST_IN_REG = ID_REG;

        /* movement: registered, handed to the author, control date,
           resolution, executors */
        INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
          VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 8, :SEC, :DAT);
        INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
          VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 1, :MAN, :DAT);
        IF (HAS_RES = 1) THEN
        BEGIN
          INSERT INTO RESOLUCY_HISTORY (ID, ID_VXOD, ID_ISPOLN, NAIM, DAT_RESOLUCY)
            VALUES (GEN_ID(GEN_RESOLUCY_HISTORY_ID, 1), :ID_VX, :MAN, :RES, :DAT_RES);
          IF (HAS_K = 1) THEN
            INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
              VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 11, :SEC, :DAT_ISP);
          INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
            VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 9, :MAN, :DAT_RES);
          /* executors acknowledge within a few days; of the last two
             weeks some not yet */
          S = MOD(S * 48271, 2147483647);
          DAT_A = DAT_RES + MOD(S, 3);
          IF (DAT_A > TODAY OR MOD(S / 3, 1000) < IIF(DAT_RES >= TODAY - 14, 300, 2)) THEN
            DAT_A = NULL;
          INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT)
            VALUES (GEN_ID(GEN_ISPOLN_DOC_ID, 1), :ID_REG, :E1, :P1, :DAT_RES, :DAT_A);
          INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
            VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 2, :E1, :DAT_RES);
          IF (NEX >= 2) THEN
          BEGIN
            INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT)
              VALUES (GEN_ID(GEN_ISPOLN_DOC_ID, 1), :ID_REG, :E2, :P2, :DAT_RES, :DAT_A);
            INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
              VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 2, :E2, :DAT_RES);
          END
          IF (NEX >= 3) THEN
          BEGIN
            INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT)
              VALUES (GEN_ID(GEN_ISPOLN_DOC_ID, 1), :ID_REG, :E3, :P3, :DAT_RES, :DAT_A);
            INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
              VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 2, :E3, :DAT_RES);
          END

          /* intermediate control dates on one controlled document in eight */
          S = MOD(S * 48271, 2147483647);
          IF (HAS_K = 1 AND DAT_ISP - DAT_RES >= 10 AND MOD(S, 8) = 0) THEN
          BEGIN
            K = 1 + MOD(S / 8, 2);
            J = 0;
            WHILE (J < K) DO
            BEGIN
              J = J + 1;
              DAT_K = DAT_RES + ((DAT_ISP - DAT_RES) * J) / (K + 1);
              S = MOD(S * 48271, 2147483647);
              DAT_A = NULL;
              IF (DAT_K <= TODAY AND (DAT_SN IS NOT NULL OR REMOVED = 2 OR MOD(S, 100) < 85)) THEN
                DAT_A = MAXVALUE(DAT_K - MOD(S / 100, 3), DAT_RES);
              INSERT INTO KONTROL (ID, ID_REG, DAT_KONTROL, DAT_SN_KONTROL, N_NMK, XOD_ISPOLN, SVAZ_DOC)
                VALUES (GEN_ID(GEN_KONTROL_ID, 1), :ID_REG, :DAT_K, :DAT_A, NULL,
                        IIF(:DAT_A IS NULL, NULL, 'Промежуточная информация представлена'), NULL);
              INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
                VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 12, :SEC, :DAT_K);
              IF (DAT_A IS NOT NULL) THEN
                INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
                  VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 5, :E1, :DAT_A);
            END
          END

          /* acquaintance lists on some documents */
          S = MOD(S * 48271, 2147483647);
          IF (MOD(S, 100) < 15) THEN
          BEGIN
            K = 1 + MOD(S / 100, 3);
            J = 0;
            X = MOD(S / 300, NE);
            WHILE (J < K AND J < NE) DO
            BEGIN
              SELECT ID, ID2 FROM DEMO_LIST WHERE KIND = 32 AND POS = MOD(:X + :J * 7, :NE) INTO :Y, :R;
              /* mostly within three days, one in ten late, a few never */
              S = MOD(S * 48271, 2147483647);
              DAT_A = DAT_RES + IIF(MOD(S, 10) = 0, 4 + MOD(S / 10, 5), MOD(S / 10, 3));
              IF (DAT_A > TODAY OR MOD(S / 100, 1000) < IIF(DAT_RES >= TODAY - 14, 300, 20)) THEN
                DAT_A = NULL;
              INSERT INTO ACQUAINT_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT)
                VALUES (GEN_ID(GEN_ACQUAINT_DOC_ID, 1), :ID_REG, :Y, :R, :DAT_RES, :DAT_A);
              INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
                VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 3, :Y, :DAT_RES);
              J = J + 1;
            END
          END

          IF (REMOVED = 1) THEN
            INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
              VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VX, 4, :E1, :DAT_SN);
        END
      END
      ELSE
      BEGIN
        /* ================= outgoing ============================ */
        /* letters, requests, notices, contracts, acts, invoices, claims */
        S = MOD(S * 48271, 2147483647);
        SELECT ID FROM DEMO_LIST WHERE KIND = 34 AND POS = MOD(:S, MINVALUE(:NVD, 7)) * MOD(:S / 7, MINVALUE(:NVD, 7)) / MINVALUE(:NVD, 7)
          INTO :VDOC;
        S = MOD(S * 48271, 2147483647);
        SELECT TXT FROM DEMO_LIST WHERE KIND = 44 AND POS = MOD(:S, :NPREO) INTO :T;
        SODERG = T || ' ' || SODERG;
        S = MOD(S * 48271, 2147483647);
        SELECT ID, ID2 FROM DEMO_LIST WHERE KIND = 32 AND POS = MOD(:S, :NE) INTO :E1, :P1;
        N_DELO = NULL;
        IF (P1 IS NOT NULL) THEN
          SELECT TXT FROM DEMO_LIST WHERE KIND = 37 AND POS = :P1 INTO :N_DELO;
        IF (N_DELO IS NULL AND NDL > 0) THEN
          SELECT TXT FROM DEMO_LIST WHERE KIND = 36 AND POS = MOD(:S / 100, :NDL) INTO :N_DELO;

        /* the newest documents are still being approved */
        S = MOD(S * 48271, 2147483647);
        R = MOD(S, 100);
        PR_UTV = 1;
        DAT_UTV = DAT;
        IF (TODAY - DAT <= 20) THEN
        BEGIN
          IF (R < 8) THEN
          BEGIN
            PR_UTV = 0;
            DAT_UTV = NULL;
          END
          ELSE IF (R < 11) THEN
          BEGIN
            PR_UTV = -1;
            DAT_UTV = MINVALUE(DAT + 1, TODAY);
          END
          ELSE IF (R < 14) THEN
          BEGIN
            /* stored by its author, not yet sent */
            PR_UTV = NULL;
            DAT_UTV = NULL;
          END
        END
        /* approved ones are numbered, a few of the newest not yet */
        NDOC = NULL;
        IF (PR_UTV = 1 AND NOT (TODAY - DAT <= 20 AND R >= 14 AND R < 16)) THEN
          NDOC = GEN_ID(GEN_NDOC_ISXOD, 1);

        S = MOD(S * 48271, 2147483647);
        BLANK = IIF(MOD(S, 100) < 5, 'Б-' || LPAD(CAST(MOD(S / 100, 1000000) AS VARCHAR(7)), 6, '0'), NULL);
        INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST, ISPOLN, SODERG, ADRESAT,
                             KOL_LST, KOL_LST_PRIL, PRIM, P_PRN, OTMET, N_DELO)
          VALUES (:ID_REG, :NDOC, :DAT, 1, :VDOC, :VPOST, :MAN, :SODERG, :ADR,
                  :KOL_LST, :KOL_PRIL, :PRIM, NULL, 0, :N_DELO);

        /* postage: an envelope, one to three stamps, a notice card for
           registered letters */
        C_KONV = NULL;
        C_MRK = NULL;
        C_UVED = NULL;
        IF (VPCLASS IN ('P', 'R')) THEN
        BEGIN
          C_KONV = 8.50;
          EXECUTE PROCEDURE DEMO_STAMPS (:ID_REG, :VPCLASS, :NMK, :S) RETURNING_VALUES :S, :C_MRK;
          IF (VPCLASS = 'R') THEN
            C_UVED = 28.00;
        END
        INSERT INTO ISXOD (ID, ID_REG, NDOC_DOP, REG_NOM_BLANK, CENA_KONV, CENA_MRK, CENA_KART_UVED,
                           ID_VXOD, ID_ISPOLN, ID_PODRAZDELEN, DAT_UTVERGDEN, PR_UTVERGDEN,
                           VID_KONTROL_VXOD, ID_SN_KONTROL)
          VALUES (GEN_ID(GEN_ISXOD_ID, 1), :ID_REG, NULL, :BLANK, :C_KONV, :C_MRK, :C_UVED,
                  NULL, :E1, :P1, :DAT_UTV, :PR_UTV, NULL, NULL);

        /* copies to further addressees */
        S = MOD(S * 48271, 2147483647);
        IF (MOD(S, 100) < 7) THEN
        BEGIN
          K = 1 + MOD(S / 100, 3);
          J = 0;
          WHILE (J < K) DO
          BEGIN
            S = MOD(S * 48271, 2147483647);
            SELECT TXT FROM DEMO_LIST WHERE KIND = 33 AND POS = MOD(:S, :NA) INTO :T;
            INSERT INTO ISXOD_DOP_ADRESS (ID, ID_REG, ADRESAT)
              VALUES (GEN_ID(GEN_ISXOD_DOP_ADRESS_ID, 1), :ID_REG, :T);
            J = J + 1;
          END
        END
      END
    END
    I = I + 1;
  END

  /* answers that did not fit: the documents are removed from control
     without one */
  FOR SELECT ID_VXOD, DUE, ISPOLN FROM DEMO_PENDING WHERE SKEY > :LAST_KEY INTO :Q_VXOD, :Q_DAY, :Q_ISP DO
  BEGIN
    UPDATE VXOD SET DAT_SN_KONTR = :Q_DAY, PRIZN_ISP = 1, XOD_ISPOLN = 'Исполнено'
     WHERE ID = :Q_VXOD;
    INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
      VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :Q_VXOD, 4, :Q_ISP, :Q_DAY);
  END
  DELETE FROM DEMO_PENDING;
END^

SET TERM ; ^

COMMIT;
